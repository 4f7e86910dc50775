// The colour-conversion option keys live from broker start-up to shut-down.
#include <gtest/gtest.h>

#include <string>

#include "engines/core/miv_client.h"
#include "engines/grv/grv_cco_keys.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using MIV_T_NMT::GRV_CCO_keys;
using MIV_T_NMT::GRVCCOKeys;

// Checks that the option keys hold their atoms in table order while the broker is connected,
// become empty at shutdown and are filled again by the next start-up through the same reference.
class CCOKeys : public ConnectedTest {};

TEST_F(CCOKeys, EighteenAtomsInOrderWhileConnected) {
  const GRV_CCO_keys& keys = GRVCCOKeys();
  EXPECT_STREQ(keys.Key(0).Text(), "GRVCCODefaultGrayProfile");
  EXPECT_STREQ(keys.Key(10).Text(), "GRVCCOProfilePolicy");
  EXPECT_STREQ(keys.Key(17).Text(), "GRVCCOInkList");
  for (int32_t i = 0; i < GRV_CCO_keys::kCount; ++i) {
    ASSERT_FALSE(keys.Key(i).Empty()) << i;
    EXPECT_EQ(std::string(keys.Key(i).Text()), GRV_CCO_keys::kTexts[i]);
  }
  int32_t atoms = MIVBrokerTestLiveAtoms();
  MIVShutdown();
  EXPECT_TRUE(keys.Key(0).Empty());
  // An upper bound, because shutdown may drop other atoms besides the kCount keys.
  EXPECT_LE(MIVBrokerTestLiveAtoms(), atoms - GRV_CCO_keys::kCount);
  ASSERT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  EXPECT_FALSE(keys.Key(17).Empty());
}

}  // namespace
