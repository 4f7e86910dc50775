/*
 * Connects the client to the broker once and disconnects it.
 */
#include <gtest/gtest.h>

#include "engines/core/miv_client.h"
#include "platform/broker/miv_broker.h"

TEST(Smoke, StartsAndStops) {
  EXPECT_EQ(MIVStartup(&MIVBrokerGetProc), 1);
  MIVShutdown();
}
