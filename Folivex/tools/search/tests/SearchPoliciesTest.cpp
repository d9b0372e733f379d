/*
 * Checks the stored search strategies against a fixture database: the limit on their number, the
 * rules for a name, and saving, renaming and deleting. CheckCount and CheckName return an empty
 * text when the action may go on and the message otherwise, while a failed write surfaces as
 * CComError. After each step Names() and Condition() are read back to see what the database holds.
 */
#include "Folivex/tools/search/SearchPolicies.h"

#include <gtest/gtest.h>

#include "Folivex/tools/search/tests/LocalSearchFixture.h"
#include "Platform/ComError.h"

namespace LocalSearchTest {
namespace {

class SearchPoliciesTest : public LocalSearchFixture {
 protected:
  // Fills the database's strategies up to `count` (it ships with three).
  void FillTo(std::size_t count) {
    // Starting at the current row count lets calls be stacked: after FillTo(19), FillTo(20) adds
    // just one row, 策略19.
    CSearchPolicies policies(db);
    for (std::size_t i = policies.Names().size(); i < count; ++i)
      policies.Save({"策略" + std::to_string(i), "", "<ITEM/>", ""});
  }
};

TEST_F(SearchPoliciesTest, LimitCountsOnlyNewRows) {
  CSearchPolicies policies(db);
  EXPECT_EQ(policies.Names(true), (std::vector<std::string>{"所有文献", "有全文的文献", "有笔记的文献"}));
  FillTo(19);
  EXPECT_EQ(policies.CheckCount(""), "") << "the 20th may be added";
  FillTo(20);
  struct Case {
    const char* label;
    std::string storedName;
    std::string message;
  };
  // The database holds 20 rows here. An empty stored name means a new strategy; a stored name that
  // matches no row would also need a new one, so it is refused too.
  const Case cases[] = {
      {"the 21st is refused", "", kMsgPoliciesFull},
      {"an edit at 20 is allowed", "所有文献", ""},
      {"an edit of a row that is gone counts as new", "已删除", kMsgPoliciesFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(policies.CheckCount(c.storedName), c.message);
  }
}

TEST_F(SearchPoliciesTest, NameChecks) {
  const std::vector<std::string> existing = {"甲", "乙"};
  struct Case {
    const char* name;
    const char* stored;
    const char* message;
  };
  // Editing 乙 into 甲 collides with another row, while 甲 kept as 甲 passes, as a row does not
  // collide with itself. "甲 " passes because CheckName compares the text as given; trimming is
  // left to TrimBlanks.
  const Case cases[] = {
      {"", "", kMsgPolicyNameEmpty}, {"甲", "", kMsgPolicyNameTaken}, {"甲", "乙", kMsgPolicyNameTaken},
      {"甲", "甲", ""},              {"丙", "", ""},                  {"甲 ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.stored);
    EXPECT_EQ(CSearchPolicies::CheckName(c.name, c.stored, existing), c.message);
  }
  EXPECT_EQ(TrimBlanks("  O'Brien 的 \"策略\"  "), "O'Brien 的 \"策略\"");
  EXPECT_EQ(TrimBlanks("   "), "");
}

TEST_F(SearchPoliciesTest, SaveRenameAndPlantedFailure) {
  CSearchPolicies policies(db);
  const std::string xml = "<ITEM><List><Item text0=\"\" text1=\"标题\" text2=\"模糊\" text3=\"O'Brien\"/></List></ITEM>";
  policies.Save({"O'Brien 的\"策略\"", "", xml, ""});
  EXPECT_EQ(policies.Condition("O'Brien 的\"策略\""), xml);

  policies.Save({"O'Brien 的\"策略\"", "O'Brien 的\"策略\"", "<ITEM/>", ""});
  EXPECT_EQ(policies.Condition("O'Brien 的\"策略\""), "<ITEM/>") << "renaming to its own name replaces the row";

  policies.Save({"新名", "O'Brien 的\"策略\"", "<ITEM/>", ""});
  EXPECT_EQ(policies.Condition("O'Brien 的\"策略\""), "");
  EXPECT_EQ(policies.Condition("新名"), "<ITEM/>");

  // The trigger aborts the insert of the name 坏 alone, so the rename from 新名 fails inside the
  // write itself and not in an earlier check.
  Sql().Execute(
      "CREATE TRIGGER planted BEFORE INSERT ON Sysinfo WHEN NEW.Content2='坏' BEGIN SELECT RAISE(ABORT,'planted'); END");
  EXPECT_THROW(policies.Save({"坏", "新名", "<ITEM><List/></ITEM>", ""}), CComError);
  EXPECT_EQ(policies.Condition("新名"), "<ITEM/>") << "a failed write keeps the old row";
  EXPECT_EQ(policies.Condition("坏"), "");

  policies.Delete("新名");
  EXPECT_EQ(policies.Condition("新名"), "");
  EXPECT_EQ(policies.Names().size(), 3u);
}

}  // namespace
}  // namespace LocalSearchTest
