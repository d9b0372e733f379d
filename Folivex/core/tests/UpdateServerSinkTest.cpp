/*
 * Drives CUpdateServerSink against a fake COM server: the sink's callback finds the server through
 * a variable, which the test later nulls to take the server away.
 */
#include "Folivex/core/UpdateServerSink.h"

#include <gtest/gtest.h>

#include "Folivex/core/tests/FakeUpdateServer.h"

TEST(UpdateServerSink, PassesTheSettingsToTheServerItReaches) {
  auto server = MakeComObject<FakeUpdate::Server>();
  IUnknown* reachable = server.Get();
  CUpdateServerSink sink([&reachable] { return reachable; });

  ASSERT_TRUE(sink.Connect());
  EXPECT_EQ(sink.SetOneCount(50), S_OK);
  EXPECT_EQ(sink.SetShowUpdateTip(true), S_OK);
  EXPECT_EQ(sink.SetUseAutoUpdate(true), S_OK);
  bool use = false;
  EXPECT_EQ(sink.GetUseAutoUpdate(&use), S_OK);
  EXPECT_TRUE(use);
  EXPECT_EQ(sink.SetPolicyTimer(1, 2, 600), S_OK);
  EXPECT_EQ(sink.SetPolicyTimer(4, 0, 0), E_INVALIDARG) << "the server's refusal comes back";
  // True crosses as -1, the value of VARIANT_TRUE, and the refused timer call leaves no entry.
  EXPECT_EQ(server->log, (std::vector<std::string>{"OneCount 50", "ShowUpdateTip -1", "UseAutoUpdate -1",
                                                   "SetPolicyTimer 1 2 600"}));

  // The callback captured this variable by reference, so the next Connect finds nothing.
  reachable = nullptr;
  EXPECT_FALSE(sink.Connect());
  EXPECT_EQ(sink.SetOneCount(1), E_POINTER) << "nothing is sent without a server";
}
