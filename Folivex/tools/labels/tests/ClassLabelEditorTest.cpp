// The class-label dialog's decisions and its OK batch on real databases.

#include "Folivex/tools/labels/ClassLabelEditor.h"
#include "Folivex/tools/labels/ExecuteSql.h"
#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include <gtest/gtest.h>

using namespace ToolsTest;

namespace {

// The titles as the editor holds them, unsaved items included; the fixture's Titles() reads the
// table. Comparing the two shows what has been written.
std::vector<std::string> GetTitlesOf(const CClassLabelEditor& editor) {
  std::vector<std::string> titles;
  for (const LabelItem& item : editor.Items()) titles.push_back(item.text);
  return titles;
}

class ClassLabelEditorTest : public ::testing::Test {
 protected:
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    // CLID breaks ties, so labels with equal LabelIndex still come in a fixed order.
    db.Sql().ForEach("SELECT Title FROM ClassLabel ORDER BY LabelIndex,CLID", {},
                     [&](int, const char* const* values, const int*) {
                       titles.emplace_back(values[0] ? values[0] : "");
                       return 1;
                     });
    return titles;
  }
  // The assignments as "title:LIID", joined by commas and sorted by text, so "乙" comes before
  // "新分类". Without any pair the result is an empty string.
  std::string Pairs() const {
    return db.Scalar(
        "SELECT group_concat(p) FROM (SELECT ClassLabel.Title || ':' || ClassLabelNexus.LIID AS p FROM "
        "ClassLabelNexus JOIN ClassLabel ON ClassLabel.CLID=ClassLabelNexus.CLID ORDER BY 1)");
  }

  // The test framework builds a new fixture object for each test, so each one starts with its own
  // database.
  ToolsDatabase db;
};

// Check state at OK against what the selected records carried when the
// dialog opened: the statements OK writes.
TEST_F(ClassLabelEditorTest, CheckStateAgainstSnapshotGivesTheBatch) {
  const std::int32_t r1 = db.AddRecord({}, {1});
  const std::int32_t r2 = db.AddRecord({}, {1});
  // Carries a label but is not among the selected records: its row is in the snapshot and must not
  // influence the batch.
  const std::int32_t other = db.AddRecord({}, {1});
  // Record 0 stands for no record: the label is made without an assignment.
  const std::int32_t none = db.Label(0, "无");
  const std::int32_t some = db.Label(r1, "部分");
  const std::int32_t all = db.Label(r1, "全部");
  db.Label(r2, "全部");
  db.Label(other, "无");
  // A pair held twice, as an older version could leave it.
  db.Label(r1, "全部");
  // The row ids of one pair in ascending order. Deletes go by row, so the expected statements need
  // the real ids.
  const auto clnids = [&](std::int32_t clid, std::int32_t liid) {
    std::vector<Variant> ids;
    db.Sql().ForEach("SELECT CLNID FROM ClassLabelNexus WHERE CLID=? AND LIID=? ORDER BY CLNID",
                     {Variant(clid), Variant(liid)}, [&](int, const char* const* v, const int*) {
                       ids.emplace_back(std::atoi(v[0]));
                       return 1;
                     });
    return ids;
  };
  const auto insert = [](std::int32_t clid, std::int32_t liid) {
    return LabelStatement{"INSERT INTO ClassLabelNexus (CLID,LIID) VALUES (?,?)", {Variant(clid), Variant(liid)}};
  };
  const auto remove = [](const Variant& clnid) {
    return LabelStatement{"DELETE FROM ClassLabelNexus WHERE ROWID=?", {clnid}};
  };
  const auto order = [](std::int32_t index, std::int32_t clid) {
    return LabelStatement{"UPDATE ClassLabel SET LabelIndex=? WHERE ROWID=?", {Variant(index), Variant(clid)}};
  };

  CClassLabelEditor editor(db.DbPtr(), {r1, r2});
  editor.FillList();
  editor.TakeSnapshot();
  ASSERT_EQ(editor.Items().size(), 3u);
  // "无" is only on the unselected record, so it loads as clear; "部分" is on one of the two, so
  // partly; "全部" is on both. The doubled row does not count twice, because the editor asks per
  // record.
  EXPECT_EQ(editor.Items()[0].state, kCheckClear);
  EXPECT_EQ(editor.Items()[1].state, kCheckPartly);
  EXPECT_EQ(editor.Items()[2].state, kCheckChecked);

  // The states stand in the order of the items. `changes` holds only the inserts and deletes; the
  // order updates are the same for all cases and are appended in the loop.
  const struct {
    const char* label;
    std::array<int, 3> states;  // of 无, 部分, 全部
    std::vector<LabelStatement> changes;
  } cases[] = {
      {"untouched: no record changes, even the partly checked label", {0, 2, 1}, {}},
      {"clear becomes checked", {1, 2, 1}, {insert(none, r1), insert(none, r2)}},
      {"partly becomes checked: only the record without it", {0, 1, 1}, {insert(some, r2)}},
      {"partly becomes clear", {0, 0, 1}, clnids(some, r1).empty() ? std::vector<LabelStatement>{}
                                                                   : std::vector<LabelStatement>{remove(clnids(some, r1)[0])}},
      {"checked becomes clear: every row of a pair",
       {0, 2, 0},
       {remove(clnids(all, r1)[0]), remove(clnids(all, r1)[1]), remove(clnids(all, r2)[0])}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case works on a copy, so the states of one do not reach the next, while loadedState
    // stays what FillList set.
    std::vector<LabelItem> items = editor.Items();
    for (std::size_t i = 0; i < items.size(); ++i) items[i].state = c.states[i];
    std::vector<LabelStatement> expected = c.changes;
    // All three labels get their position written, even when no assignment changed.
    expected.push_back(order(0, none));
    expected.push_back(order(1, some));
    expected.push_back(order(2, all));
    // The comparison covers the sequence too: changes first, then the order.
    EXPECT_EQ(editor.OkBatch(items), expected);
  }
}

TEST_F(ClassLabelEditorTest, OkWritesNewLabelsAssignmentsAndOrder) {
  const std::int32_t r1 = db.AddRecord({}, {1});
  db.Label(0, "甲");
  db.Label(r1, "乙");
  CClassLabelEditor editor(db.DbPtr(), {r1});
  editor.FillList();
  editor.TakeSnapshot();
  const int added = editor.AddNewItem();
  editor.Items()[static_cast<std::size_t>(added)].state = kCheckChecked;
  // The new item moves from index 2 to 1, which pushes "乙" to index 2.
  ASSERT_TRUE(editor.Move(added, -1));
  editor.Items()[2].state = kCheckClear;  // 乙, now last
  editor.Commit();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"甲", "新分类", "乙"})) << "LabelIndex is the list order";
  // The new label's pair can only exist if the label got its CLID before the inserts were made.
  // The pair of "乙" is deleted in the same batch.
  EXPECT_EQ(Pairs(), "新分类:" + std::to_string(r1));
  // The CLID has to reach the editor's own items, not just the copy Commit works on.
  EXPECT_NE(editor.Items()[1].clid, 0);
}

TEST_F(ClassLabelEditorTest, AFailingStatementRollsBackEverything) {
  const std::int32_t r1 = db.AddRecord({}, {1});
  db.Label(r1, "甲");
  db.Label(0, "乙");
  CClassLabelEditor editor(db.DbPtr(), {r1});
  editor.FillList();
  editor.TakeSnapshot();
  editor.AddNewItem();
  editor.Items()[0].state = kCheckClear;
  editor.Items()[1].state = kCheckChecked;
  editor.Items()[2].state = kCheckChecked;
  // The list goes from 甲, 乙, 新分类 to 甲, 新分类, 乙 and with the next move to 新分类, 甲, 乙. The states set
  // above travel with their items.
  ASSERT_TRUE(editor.Move(2, -1));
  ASSERT_TRUE(editor.Move(1, -1));
  EXPECT_FALSE(editor.Move(0, -1));
  // "乙" stands last in the list, so its order update is the last statement of the batch, behind
  // the insert, the delete and the other updates.
  db.Sql().Execute(
      "CREATE TRIGGER planted BEFORE UPDATE OF LabelIndex ON ClassLabel WHEN NEW.Title='乙' "
      "BEGIN SELECT RAISE(ABORT,'planted failure'); END");
  const std::vector<LabelItem> before = editor.Items();
  EXPECT_THROW(editor.Commit(), CComError);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"甲", "乙"})) << "the new label is gone with the rest";
  EXPECT_EQ(Pairs(), "甲:" + std::to_string(r1));
  ASSERT_EQ(editor.Items().size(), before.size());
  // The new item must still have CLID 0: with the CLID of the rolled-back label, the next Commit
  // would not add it again.
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(editor.Items()[i].clid, before[i].clid);
  db.Sql().Execute("DROP TRIGGER planted");
  // The same editor commits again without FillList or TakeSnapshot, as when the user presses OK a
  // second time.
  editor.Commit();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"新分类", "甲", "乙"}));
  EXPECT_EQ(Pairs(), "乙:" + std::to_string(r1) + ",新分类:" + std::to_string(r1));
}

TEST_F(ClassLabelEditorTest, NewNamesAreNumbered) {
  CClassLabelEditor editor(db.DbPtr(), {});
  EXPECT_EQ(editor.Items()[static_cast<std::size_t>(editor.AddNewItem())].text, "新分类");
  EXPECT_EQ(editor.Items()[static_cast<std::size_t>(editor.AddNewItem())].text, "新分类1");
  // Renaming the first item frees the name without a number, which is preferred to any numbered
  // one.
  editor.Items()[0].text = "别的";
  EXPECT_EQ(editor.NewLabelName(), "新分类");
  editor.Items()[0].text = "新分类";
  // "新分类" and "新分类1" are both taken again, so 2 is the first free number.
  EXPECT_EQ(editor.Items()[static_cast<std::size_t>(editor.AddNewItem())].text, "新分类2");
}

TEST_F(ClassLabelEditorTest, RenameByClidWithTwoLabelsOfOneTitle) {
  const std::int32_t first = db.Label(0, "重复");
  // Inserted directly, because db.Label reuses a label that already has the title.
  db.Sql().Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES('重复',1)");
  CClassLabelEditor editor(db.DbPtr(), {});
  editor.FillList();
  ASSERT_EQ(editor.Items().size(), 2u);
  ASSERT_EQ(editor.Items()[0].clid, first);
  EXPECT_EQ(editor.OnItemEdited(1, "重复"), -1) << "an unchanged text";
  // A rename by title could hit the first label; by CLID only the second changes.
  EXPECT_EQ(editor.OnItemEdited(1, "新名"), 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"重复", "新名"}));
  const int unsaved = editor.AddNewItem();
  // CLID 0 with a text that is not empty: neither an add nor a rename is sent.
  EXPECT_EQ(editor.OnItemEdited(unsaved, "未存"), 0);
  EXPECT_EQ(editor.Items()[static_cast<std::size_t>(unsaved)].text, "未存");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"重复", "新名"})) << "an unsaved item is renamed in the list";
}

TEST_F(ClassLabelEditorTest, EditedNamesAndBatchNames) {
  db.Label(0, "甲");
  CClassLabelEditor editor(db.DbPtr(), {});
  editor.FillList();
  editor.AddNewItem();
  EXPECT_EQ(editor.CheckEditedName(1, "甲"), "分类标签名称 \"甲\"已存在");
  EXPECT_EQ(editor.CheckEditedName(1, "  \t "), "请输入分类标签名称");
  EXPECT_EQ(editor.CheckEditedName(1, "新分类"), std::nullopt) << "its own text";
  EXPECT_EQ(editor.CheckEditedName(1, "Cardio"), std::nullopt);
  // Set directly in the item, so the name exists in the list but not in the database.
  editor.Items()[1].text = "Cardio";
  EXPECT_EQ(editor.CheckEditedName(0, "cardio"), std::nullopt) << "case counts";

  const struct {
    const char* label;
    const char* text;
    std::vector<std::string> names;
    const char* refused;
  } cases[] = {
      {"names, an empty line, blanks around", "一\r\n\n  二 \t\n", {"一", "二"}, ""},
      {"ideographic spaces trimmed", "\u3000三\u3000", {"三"}, ""},
      {"quotes kept", "\"引号\"", {"\"引号\""}, ""},
      {"a label of the database", "四\n甲", {}, "甲"},
      {"an unsaved item of the list", "Cardio", {}, "Cardio"},
      {"repeated in the input", "五\n五", {}, "五"},
      {"letter case differs", "cardio", {"cardio"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared anew for each case: ParseBatchNames writes it only on a refusal, so an accepted
    // text leaves it empty.
    std::string refused;
    EXPECT_EQ(editor.ParseBatchNames(c.text, &refused), c.names);
    EXPECT_EQ(refused, c.refused);
  }
  editor.AddBatch({"一", "二"});
  EXPECT_EQ(GetTitlesOf(editor), (std::vector<std::string>{"甲", "Cardio", "一", "二"}));
  // "Cardio" is missing here although it is in the list: AddBatch writes its own names and leaves
  // other unsaved items alone.
  EXPECT_EQ(editor.GetVStr(), (std::vector<std::string>{"甲", "一", "二"})) << "batch adds are written at once";
}

TEST_F(ClassLabelEditorTest, DeleteAtOnceAndAFailedDeleteKeepsTheItem) {
  const std::int32_t r1 = db.AddRecord({}, {1});
  db.Label(r1, "用过");
  db.Label(0, "没用");
  CClassLabelEditor editor(db.DbPtr(), {r1});
  editor.FillList();
  editor.AddNewItem();
  EXPECT_TRUE(editor.IsUsed(0));
  EXPECT_FALSE(editor.IsUsed(1));
  EXPECT_FALSE(editor.IsUsed(2)) << "an unsaved item";
  // The unsaved item goes first, which leaves the indexes of the two saved ones as they are.
  editor.DeleteItem(2);
  editor.DeleteItem(0);
  EXPECT_EQ(Titles(), std::vector<std::string>{"没用"});
  EXPECT_EQ(Pairs(), "");
  db.Sql().Execute(
      "CREATE TRIGGER planted BEFORE DELETE ON ClassLabel BEGIN SELECT RAISE(ABORT,'planted failure'); END");
  // The engine refuses the delete, so DeleteItem throws before it reaches the erase.
  EXPECT_THROW(editor.DeleteItem(0), CComError);
  ASSERT_EQ(editor.Items().size(), 1u);
  EXPECT_EQ(editor.Items()[0].text, "没用");
}

TEST_F(ClassLabelEditorTest, ExecuteSqlRaisesTheEnginesError) {
  const SqlConnection sql = db.Sql();
  // Two statements in one text: both run, and one result is returned for them.
  EXPECT_EQ(ExecuteSql(sql.Get(), "UPDATE ClassLabel SET LabelIndex=0; SELECT 1"), S_OK);
  try {
    ExecuteSql(sql.Get(), "UPDATE NoSuchTable SET x=1");
    FAIL() << "no error";
  } catch (const CComError& error) {
    // The table's name can only come from the engine's message, so this shows that the description
    // travels with the exception.
    EXPECT_NE(std::string(error.what()).find("NoSuchTable"), std::string::npos) << error.what();
  }
}

}  // namespace
