// The duplicate removal's decisions and the removal itself.

#include "Folivex/tools/duplicates/RepeatRemoval.h"
#include "Folivex/tools/duplicates/RepeatSearch.h"
#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/ILIRecord.h"

#include <gtest/gtest.h>

#include <map>

using namespace ToolsTest;

namespace {

RepeatRecord Rec(std::int32_t liid, double sortTime) {
  RepeatRecord record;
  record.LIID = liid;
  record.SortTime = sortTime;
  record.CreateTime = sortTime;
  return record;
}

Ids IdsOf(const RepeatGroup& group) {
  Ids ids;
  for (const RepeatRecord& record : group) ids.push_back(record.LIID);
  return ids;
}

TEST(RepeatRemovalTest, NewestFirstAndDefaultMarks) {
  CRepeatRemoval removal({{Rec(1, Day(1)), Rec(2, Day(3)), Rec(3, Day(3)), Rec(4, Day(2))}, {Rec(5, 0), Rec(6, Day(1))}});
  removal.SortNewestFirst();
  EXPECT_EQ(IdsOf(removal.Groups()[0]), (Ids{2, 3, 4, 1})) << "equal times keep their order";
  EXPECT_EQ(IdsOf(removal.Groups()[1]), (Ids{6, 5}));
  EXPECT_EQ(removal.DefaultMarks(), (std::vector<bool>{false, true, true, true, false, true}));
  EXPECT_EQ(removal.CheckedIds(removal.DefaultMarks()), (Ids{3, 4, 1, 5}));
}

TEST(RepeatRemovalTest, ManualRefusals) {
  const CRepeatRemoval removal({{Rec(1, 1), Rec(2, 2)}, {Rec(3, 1), Rec(4, 2)}});
  using R = CRepeatRemoval::Refusal;
  const struct {
    const char* label;
    std::vector<bool> checked;
    R expected;
  } cases[] = {
      {"one of each group", {true, false, false, true}, R::None},
      {"a whole group blocks the others too", {true, true, true, false}, R::WholeGroupChecked},
      {"the last group whole", {false, true, true, true}, R::WholeGroupChecked},
      {"nothing checked", {false, false, false, false}, R::NothingChecked},
  };
  for (const auto& c : cases) EXPECT_EQ(removal.CheckManual(c.checked), c.expected) << c.label;
  EXPECT_EQ(CRepeatRemoval({}).CheckManual({}), R::NothingChecked) << "an empty list";
}

TEST(RepeatRemovalTest, AutomaticChoice) {
  // Group of four: 1 oldest with a note, 2 with full text, 3 newest with
  // full text and a picture, 4 as new as 3, nothing.
  const std::map<std::int32_t, RecordTraits> traits = {
      {1, {false, true, false}}, {2, {true, false, false}}, {3, {true, false, true}}, {4, {}},
      {5, {}}, {6, {}}};
  const auto make = [] {
    CRepeatRemoval removal({{Rec(1, Day(1)), Rec(2, Day(2)), Rec(3, Day(4)), Rec(4, Day(4))},
                            {Rec(5, Day(1)), Rec(6, Day(1))}});
    removal.SortNewestFirst();
    return removal;
  };
  const struct {
    const char* label;
    RemovalFlags flags;
    Ids kept;  // one per group
  } cases[] = {
      {"latest: the first of the two newest", {true, false, false, false, true}, {3, 5}},
      {"oldest", {true, false, false, false, false}, {1, 5}},
      {"full text, then the oldest of those", {true, true, false, false, false}, {2, 5}},
      {"note first", {true, false, true, false, true}, {1, 5}},
      {"picture", {true, false, false, true, false}, {3, 5}},
      {"full text then note: nobody left has a note", {true, true, true, false, false}, {2, 5}},
      {"full text then picture", {true, true, false, true, false}, {3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const CRepeatRemoval removal = make();
    int asked = 0;
    const Ids chosen = removal.PlanAutomatic(c.flags, [&](std::int32_t liid) {
      ++asked;
      return traits.at(liid);
    });
    Ids kept;
    for (const RepeatGroup& group : removal.Groups())
      for (const RepeatRecord& record : group)
        if (std::find(chosen.begin(), chosen.end(), record.LIID) == chosen.end()) kept.push_back(record.LIID);
    EXPECT_EQ(kept, c.kept);
    if (!c.flags.withFullText && !c.flags.withNote && !c.flags.withPicture) {
      EXPECT_EQ(asked, 0);
    }
  }
}

class RepeatRemovalDbTest : public ::testing::Test {
 protected:
  // Two groups of duplicates; record 0 lies in two folders.
  void SetUp() override {
    a = db.AddFolder(1, "A");
    b = db.AddFolder(1, "B");
    for (int i = 0; i < 3; ++i)
      liids.push_back(db.AddRecord({{"Title", Variant("心衰")}, {"ModifyTime", Variant::Date(Day(i))}},
                                   i == 0 ? Ids{a, b} : Ids{a}));
    for (int i = 0; i < 2; ++i)
      liids.push_back(db.AddRecord({{"Title", Variant("Heart")}, {"ModifyTime", Variant::Date(Day(i))}}, {b}));
    removal.emplace(CRepeatSearch({"Title"}, false, false).Run(db.Sql(), ""));
    removal->SortNewestFirst();
  }

  ToolsDatabase db;
  std::int32_t a = 0;
  std::int32_t b = 0;
  Ids liids;
  std::optional<CRepeatRemoval> removal;
};

TEST_F(RepeatRemovalDbTest, IntoTheRecycleBinFromEveryFolderAndBack) {
  ASSERT_EQ(removal->Groups().size(), 2u);
  // Record 0 also lies in B and bears two labels, one of which the kept
  // record (the newest, 2) bears already.
  db.Sql().Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES('心脏',0),('综述',1)");
  for (const auto& [label, liid] : {std::pair{1, liids[0]}, {2, liids[0]}, {2, liids[2]}})
    db.Sql().Execute("INSERT INTO ClassLabelNexus(CLID,LIID) VALUES(?,?)", {Variant(label), Variant(liid)});
  const Ids chosen = {liids[0], liids[3]};
  EXPECT_EQ(removal->Delete(db.Db(), chosen, true), 2);
  EXPECT_EQ(db.InFolder(a), (Ids{liids[1], liids[2]}));
  EXPECT_EQ(db.InFolder(b), (Ids{liids[2], liids[4]})) << "B keeps the paper through the kept record";
  EXPECT_EQ(db.Scalar("SELECT group_concat(CLID) FROM (SELECT CLID FROM ClassLabelNexus WHERE LIID=" +
                      std::to_string(liids[2]) + " ORDER BY CLID)"),
            "1,2");
  EXPECT_EQ(db.InFolder(99), chosen);
  ASSERT_EQ(removal->Groups().size(), 1u) << "a group left with one record goes";
  EXPECT_EQ(removal->Groups()[0].size(), 2u);
  ASSERT_EQ(db.Db()->RestoreRecords(std::to_string(liids[0]), -1), S_OK);
  EXPECT_EQ(db.InFolder(a), (Ids{liids[0], liids[1], liids[2]}));
  EXPECT_EQ(db.InFolder(b), (Ids{liids[0], liids[2], liids[4]}));
}

TEST_F(RepeatRemovalDbTest, ForGood) {
  EXPECT_EQ(removal->Delete(db.Db(), {liids[1], liids[2]}, false), 2);
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Literature"), "3");
  EXPECT_EQ(db.InFolder(99), Ids{});
}

TEST_F(RepeatRemovalDbTest, AFailingRemovalChangesNothing) {
  // The older "Heart" record, which the default marks check, cannot leave
  // its folder: the whole removal must fail.
  for (const char* change : {"DELETE", "UPDATE"})
    db.Sql().Execute(std::string("CREATE TRIGGER planted_") + change + " BEFORE " + change +
                     " ON FolderNexus WHEN OLD.LIID=" + std::to_string(liids[3]) +
                     " BEGIN SELECT RAISE(ABORT,'planted failure'); END");
  const auto before = removal->Groups().size();
  const Ids folderA = db.InFolder(a);
  const Ids folderB = db.InFolder(b);
  for (const bool toBin : {true, false}) {
    EXPECT_THROW(removal->Delete(db.Db(), removal->CheckedIds(removal->DefaultMarks()), toBin), CComError);
    EXPECT_EQ(removal->Groups().size(), before);
    EXPECT_EQ(removal->Groups()[0].size() + removal->Groups()[1].size(), 5u);
    EXPECT_EQ(db.InFolder(a), folderA);
    EXPECT_EQ(db.InFolder(b), folderB);
    EXPECT_EQ(db.InFolder(99), Ids{});
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Literature"), "5");
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM FolderNexus WHERE LIID=" + std::to_string(liids[2])), "1")
        << "the kept record took no folder of a removal that failed";
  }
}

TEST_F(RepeatRemovalDbTest, TraitsFromTheEngine) {
  db.Attach(liids[0], kAdjunctFullText);
  db.Attach(liids[1], kAdjunctPicture);
  db.SetNote(liids[2], "读过");
  db.SetNote(liids[3], "");
  const RemovalFlags all{true, true, true, true, true};
  const auto traits = [&](std::int32_t liid) { return CRepeatRemoval::ReadTraits(db.Db(), liid, all); };
  EXPECT_TRUE(traits(liids[0]).fullText);
  EXPECT_FALSE(traits(liids[0]).picture);
  EXPECT_TRUE(traits(liids[1]).picture);
  EXPECT_TRUE(traits(liids[2]).note);
  EXPECT_FALSE(traits(liids[3]).note) << "an empty note is no note";
  const Ids chosen = removal->PlanAutomatic(all, traits);
  EXPECT_EQ(removal->Delete(db.Db(), chosen, true), 3);
  EXPECT_TRUE(removal->Groups().empty()) << "no group is left with two records";
  EXPECT_EQ(db.InFolder(a), Ids{liids[0]}) << "full text comes first";
}

}  // namespace
