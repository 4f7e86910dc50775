// The lazy objects of the shipped plug-in, walked in build/lib/libpelagon.so as the host loaded
// it: its static initialisers must have linked every lazy object of the engine client and of the
// drawing ports into the list that start-up initialises and shut-down terminates. An object file
// that nothing in the plug-in references would be left out by the linker, and with it its lazy
// objects (the colour-conversion keys were once missing so).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engines/core/lazy_terminate.h"
#include "engines/grv/grv_cco_keys.h"
#include "platform/broker/miv_broker_test.h"
#include "tests/plugin/support/library_symbols.h"
#include "tests/plugin/support/plugin_fixture.h"

namespace pelagon::testing {
namespace {

using MIV_T_NMT::GRV_CCO_keys;
using MIV_T_NMT::LazyTerminate;
using MIV_T_NMT::MIVDLLEParent;

// Every lazy object the plug-in must carry, by the name of its static object (namespaces left
// out): method caches with their terminators, registrations, the colour-conversion keys.
const std::vector<std::string> kExpected = {
    // data stores: the two registrations and three method caches
    "gDataStoreRegistration", "gSizedDataStoreRegistration", "gDataStoreMethods",
    "gSizedDataStoreMethods", "gDataBlockStreamMethods",
    // client streams
    "CMIVSimpleStreamTerminate", "CMIVRewindableStreamTerminate",
    "CMIVPositionableStreamTerminate",
    // graphics engine: ports, dictionaries, the clients made over the program's objects, keys
    "CGRVPortTerminate", "CGRVGStatePortTerminate", "gDictionaryMethods", "gDictionarySetMethods",
    "CGRVEPSClientTerminate", "CGRVPrintPSResInfoClientTerminate",
    "CGRVVirtualImageIteratorTerminate", "CGRVVirtualImageProducerTerminate",
    "CGRVVirtualImageTileTerminate", "GRVCCOKeys()::keys",
    // font engine text, text-list, text-with-matrix-list and PostScript-emitter methods
    "gText", "gTextList", "gTextWithCTMList", "gPSEmitter",
    // graphics pipeline segments
    "gSegmentTerminate", "gColorConvTerminate",
    // the two drawing ports: factory and port interfaces of each
    "gFactoryRegistration", "gFactoryRegistration", "gPortRegistration", "gPortRegistration"};

std::string WithoutNamespaces(std::string name) {
  for (const char* prefix : {"pelagon::artwork::", "MIV_T_NMT::", "(anonymous namespace)::"})
    for (size_t at; (at = name.find(prefix)) != std::string::npos;)
      name.erase(at, std::char_traits<char>::length(prefix));
  return name;
}

class LazyObjects : public PluginTest {};

TEST_F(LazyObjects, TheShippedPlugInLinksEveryOneAndStartUpMakesTheKeys) {
  const int32_t atoms = MIVBrokerTestLiveAtoms();
  ASSERT_EQ(StartPlugin(), 0);
  LibrarySymbols library(PELAGON_PLUGIN_PATH);
  auto* list = static_cast<MIVDLLEParent<LazyTerminate>*>(
      library.Object("MIV_T_NMT::(anonymous namespace)::gLazyList"));
  ASSERT_NE(list, nullptr);

  std::vector<std::string> found;
  for (LazyTerminate* e = list->First(); e; e = e->Next())
    found.push_back(WithoutNamespaces(library.ObjectAt(e)));
  EXPECT_EQ(static_cast<int32_t>(found.size()), list->count);
  std::vector<std::string> expected = kExpected;
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  // Start-up made the 18 keys as broker atoms, besides the two data-store interface names.
  const auto* keys =
      static_cast<const GRV_CCO_keys*>(library.Object("MIV_T_NMT::GRVCCOKeys()::keys"));
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(MIVBrokerTestLiveAtoms(), atoms + 2 + GRV_CCO_keys::kCount);
  for (int32_t i = 0; i < GRV_CCO_keys::kCount; ++i) {
    ASSERT_FALSE(keys->Key(i).Empty()) << i;
    EXPECT_STREQ(keys->Key(i).Text(), GRV_CCO_keys::kTexts[i]);
    EXPECT_EQ(MIVBrokerTestAtomRefs(keys->Key(i).Atom()), 1) << i;
  }
  EXPECT_STREQ(keys->Key(0).Text(), "GRVCCODefaultGrayProfile");
  EXPECT_STREQ(keys->Key(17).Text(), "GRVCCOInkList");

  // The death hook terminates them: the keys are given back.
  EXPECT_EQ(plugin_->Shutdown(), 0);
  for (int32_t i = 0; i < GRV_CCO_keys::kCount; ++i) EXPECT_TRUE(keys->Key(i).Empty()) << i;
  EXPECT_EQ(MIVBrokerTestLiveAtoms(), atoms);
}

}  // namespace
}  // namespace pelagon::testing
