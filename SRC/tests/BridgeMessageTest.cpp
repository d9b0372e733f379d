/*
 * Checks which texts the bridge parser accepts as a call.
 */
#include "SRC/BridgeMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(BridgeMessageTest, ReadsCallsAndRefusesEverythingElse) {
  const auto call = ParseBridgeMessage(R"({"secret":"s1","method":"ImportCnkiResult","args":["false","3",7,null]})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->secret, "s1");
  EXPECT_EQ(call->method, "ImportCnkiResult");
  EXPECT_EQ(call->args, (std::vector<std::string>{"false", "3"})) << "arguments that are no texts are left out";
  // The object arrives here as text inside a JSON string, so it has to be decoded twice; the
  // absent secret reads as empty.
  const auto wrapped = ParseBridgeMessage(R"("{\"method\":\"PubmedOnSearch\"}")");
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->secret, "");
  EXPECT_TRUE(wrapped->args.empty());
  // The last two entries nest brackets 100000 and 5000 deep, the second inside a string, and must
  // be refused without a crash.
  for (const std::string& bad : {std::string(""), std::string("changed"), std::string("{\"method\":5}"),
                                 std::string("[\"method\"]"), std::string("\"\\\"x\\\"\""),
                                 std::string("{\"secret\":\"s\"}"), std::string(100000, '['),
                                 "\"" + std::string(5000, '[') + "\""})
    EXPECT_FALSE(ParseBridgeMessage(bad)) << bad.substr(0, 40);
}

}  // namespace
