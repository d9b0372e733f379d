// The duplicate search: what counts as a duplicate under each fold mode,
// scopes, and that every grouping is SQL's GROUP BY of the key.

#include "Folivex/tools/duplicates/RepeatSearch.h"
#include "Folivex/tools/duplicates/RepeatRemoval.h"
#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/FolderTree.h"
#include "FolIO/ITemplates.h"
#include "FolIO/SqlFunctions.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace ToolsTest;

namespace {

// Folders of a case: placeholders the test makes before the records.
constexpr std::int32_t kF1 = -1;   // below the root
// Negative, so they cannot be mistaken for the real ids 1 (the root) and 99 (the recycle bin),
// which some cases use beside them. WhatCountsAsADuplicate maps the four placeholders to the
// folders it makes and passes other ids through.
constexpr std::int32_t kF2 = -2;   // below the root
constexpr std::int32_t kF1a = -3;  // below F1
constexpr std::int32_t kDeleted = -4;  // below the recycle bin

// One record to insert. A case names folders only where they matter, since the default puts the
// record below the root. Several folders mean one record filed several times, not several records.
struct CaseRecord {
  Columns columns;
  Ids folders = {kF1};
};

// One row of the table. The same records are searched four times, once per flags value, and each
// answer is compared as text. {"", "01", "", "01"} says that records 0 and 1 meet whenever symbols
// are ignored, with or without the case option.
struct RepeatCase {
  // Not owned: the text must outlive the case, which is why Cases() keeps the labels it generates
  // in a static vector.
  const char* label;
  std::vector<std::string> fields;
  std::vector<CaseRecord> records;
  // The expected groups for flags 0 (nothing ignored), 1 (symbols), 2
  // (case), 3 (both): record indexes, groups separated by "|", in the
  // order of their keys.
  std::array<const char*, 4> groups;
  // Folders to search; empty: the whole library.
  Ids scope = {};
};

CaseRecord Titled(Variant title, Ids folders = {kF1}) { return {{{"Title", std::move(title)}}, std::move(folders)}; }
Variant Null() { return Variant::Null(); }

using Partition = std::set<std::set<std::int32_t>>;

// What SQL's GROUP BY of the key makes of the scope: the groups of more
// than one record.
Partition GroupBy(const ToolsDatabase& db, const CRepeatSearch& search, const std::string& folderIds) {
  // The key uses the same fold function and mode number as the search, so this checks the grouping
  // and not the folding. For Title and Author with both options on, it is
  // RemoveBlank(Title,3),RemoveBlank(Author,3).
  std::string key;
  std::string filled;
  for (const std::string& column : search.Columns()) {
    if (!key.empty()) key += ',';
    const std::string one =
        search.FoldMode() ? "RemoveBlank(" + column + "," + std::to_string(search.FoldMode()) + ")" : column;
    key += one;
    // length(NULL) is NULL and so never greater than 0. One condition thus drops NULL, empty text
    // and text that the fold leaves empty, for each compared column.
    filled += " AND length(" + one + ")>0";
  }
  // Records are picked with IN and not by a join on FolderNexus. A record filed in two folders
  // stays one row and cannot form a group with itself.
  const std::string scope =
      folderIds.empty()
          ? FolIO::LiveRecordsSql()
          : "SELECT LIID FROM FolderNexus WHERE FOID IN(" + folderIds + ")";
  Partition groups;
  // The leading 1 lets each condition in filled begin with AND. group_concat without a separator
  // joins the ids with commas, which the loop below relies on.
  db.Sql().ForEach("SELECT group_concat(LIID) FROM Literature WHERE LIID IN(" + scope + ") AND (1" + filled +
                       ") GROUP BY " + key + " HAVING COUNT(*)>1",
                   {}, [&](int, const char* const* values, const int*) {
                     std::set<std::int32_t> group;
                     std::string ids = values[0];
                     // Splits "3,8": the first pass takes 3 and moves to position 2, the second
                     // finds no comma, takes 8 and moves to 4, past the size of 3, which ends the
                     // loop. An empty text would reach stoi and throw, but HAVING COUNT(*)>1
                     // leaves at least two ids in each row.
                     for (std::size_t at = 0; at <= ids.size();) {
                       std::size_t end = ids.find(',', at);
                       if (end == std::string::npos) end = ids.size();
                       group.insert(std::stoi(ids.substr(at, end - at)));
                       at = end + 1;
                     }
                     groups.insert(group);
                     return 1;
                   });
  return groups;
}

// Forgets the order of the groups and of the records in them, which GROUP BY does not promise, so
// only membership is compared. The order of the groups is checked through Describe.
Partition AsPartition(const std::vector<RepeatGroup>& groups) {
  Partition partition;
  for (const RepeatGroup& group : groups) {
    std::set<std::int32_t> ids;
    for (const RepeatRecord& record : group) ids.insert(record.LIID);
    partition.insert(ids);
  }
  return partition;
}

// Runs a search and checks the two invariants: the groups are GROUP BY's,
// and none holds a single record.
std::vector<RepeatGroup> SearchChecked(const ToolsDatabase& db, const CRepeatSearch& search,
                                       const std::string& folderIds) {
  // An empty folderIds means the whole library, for the search and for GroupBy alike.
  const std::vector<RepeatGroup> groups = search.Run(db.Sql(), folderIds);
  for (const RepeatGroup& group : groups) EXPECT_GE(group.size(), 2u) << "a group of one";
  // A pair made of one record listed twice passes the size check above but shrinks to a set of one
  // here, and so fails. The statement is printed with a mismatch so that it can be run by hand.
  EXPECT_EQ(AsPartition(groups), GroupBy(db, search, folderIds)) << search.Statement(folderIds);
  return groups;
}

// Writes groups in the notation of RepeatCase::groups. Records 2 and 0 in one group and 1 and 3 in
// the next give "02|13". Groups keep the order the search gave them, so the expected texts check
// the key order too. A record not in liids shows as liids.size(), which no expected text contains.
std::string Describe(const std::vector<RepeatGroup>& groups, const Ids& liids) {
  std::string text;
  for (const RepeatGroup& group : groups) {
    if (!text.empty()) text += '|';
    std::string members;
    for (const RepeatRecord& record : group)
      members += std::to_string(std::find(liids.begin(), liids.end(), record.LIID) - liids.begin());
    // Sorts single characters, so the order of records within a group does not matter. This holds
    // only while a case has at most ten records; an index of 10 would be torn into two digits.
    std::sort(members.begin(), members.end());
    text += members;
  }
  return text;
}

// Three rules run through the table: ignoring symbols removes a fixed list and nothing else,
// ignoring case covers full-width letters too, and a record with an empty compared field takes no
// part. Emptiness is judged after the fold: two titles ".." by Li match under flags 0 and 2 and
// drop out under 1 and 3. Folder ids 1 and 99 are the real root and recycle bin.
std::vector<RepeatCase> Cases() {
  std::vector<RepeatCase> cases = {
      {"letter case", {"Title"}, {Titled("Heart Failure"), Titled("heart failure")}, {"", "", "01", "01"}},
      {"full-width letters differ in case only", {"Title"}, {Titled("ＡＢ"), Titled("ａｂ")}, {"", "", "01", "01"}},
      {"full-width letters are not ASCII", {"Title"}, {Titled("AB"), Titled("ＡＢ")}, {"", "", "", ""}},
      {"hyphen kept", {"Title"}, {Titled("A-B"), Titled("AB")}, {"", "", "", ""}},
      {"brackets kept", {"Title"}, {Titled("A(B)"), Titled("AB")}, {"", "", "", ""}},
      {"quotes kept", {"Title"}, {Titled("A\"B\""), Titled("AB")}, {"", "", "", ""}},
      {"blanks at the ends", {"Title"}, {Titled(" AB "), Titled("AB")}, {"", "01", "", "01"}},
      {"a tab", {"Title"}, {Titled("A\tB"), Titled("AB")}, {"", "", "", ""}},
      {"equal texts", {"Title"}, {Titled("AB"), Titled("AB")}, {"01", "01", "01", "01"}},
      {"NULL with NULL: nothing to compare", {"Title"}, {Titled(Null()), Titled(Null())}, {"", "", "", ""}},
      {"empty with empty", {"Title"}, {Titled(""), Titled("")}, {"", "", "", ""}},
      {"blanks only: nothing once folded", {"Title"}, {Titled("  "), Titled("  ")}, {"01", "", "01", ""}},
      {"two fields, both empty", {"Title", "Author"},
       {{{{"Title", Variant("")}, {"Author", Null()}}}, {{{"Title", Variant("")}, {"Author", Null()}}}},
       {"", "", "", ""}},
      {"two fields, one empty in both: nothing to compare it by", {"Title", "Author"},
       {{{{"Title", Variant("")}, {"Author", Variant("Li")}}}, {{{"Title", Variant("")}, {"Author", Variant("Li")}}}},
       {"", "", "", ""}},
      {"no title, one author, other years", {"Title", "Author"},
       {{{{"Title", Null()}, {"Author", Variant("Li")}, {"PubYear", Variant(2019)}}},
        {{{"Title", Null()}, {"Author", Variant("Li")}, {"PubYear", Variant(2021)}}}},
       {"", "", "", ""}},
      {"journal and year: a record without a journal beside one with it, one year", {"Magazine", "PubYear"},
       {{{{"Magazine", Null()}, {"PubYear", Variant(2020)}}},
        {{{"Magazine", Variant("中华内科杂志")}, {"PubYear", Variant(2020)}}}},
       {"", "", "", ""}},
      {"journal and year: records without a journal, one year (a book among them)", {"Magazine", "PubYear"},
       {{{{"Magazine", Null()}, {"PubYear", Variant(2020)}, {"Title", Variant("内科学")}}},
        {{{"Magazine", Variant("")}, {"PubYear", Variant(2020)}, {"Title", Variant("Heart")}}},
        {{{"Magazine", Variant("中华内科杂志")}, {"PubYear", Variant(2020)}}}},
       {"", "", "", ""}},
      {"journal and year, both filled and equal", {"Magazine", "PubYear"},
       {{{{"Magazine", Null()}, {"PubYear", Variant(2020)}}},
        {{{"Magazine", Variant("中华内科杂志")}, {"PubYear", Variant(2020)}}},
        {{{"Magazine", Variant("中华内科杂志")}, {"PubYear", Variant(2020)}}}},
       {"12", "12", "12", "12"}},
      {"journal and year: no year in either", {"Magazine", "PubYear"},
       {{{{"Magazine", Variant("中华内科杂志")}, {"PubYear", Null()}}},
        {{{"Magazine", Variant("中华内科杂志")}, {"PubYear", Null()}}}},
       {"", "", "", ""}},
      {"NULL title beside empty title, one author", {"Title", "Author"},
       {{{{"Title", Null()}, {"Author", Variant("Li")}}}, {{{"Title", Variant("")}, {"Author", Variant("Li")}}}},
       {"", "", "", ""}},
      {"a title of symbols only, folded away", {"Title", "Author"},
       {{{{"Title", Variant("..")}, {"Author", Variant("Li")}}}, {{{"Title", Variant("..")}, {"Author", Variant("Li")}}}},
       {"01", "", "01", ""}},
      {"a title of symbols only and no author", {"Title", "Author"},
       {{{{"Title", Variant("..")}, {"Author", Null()}}}, {{{"Title", Variant("..")}, {"Author", Null()}}}},
       {"", "", "", ""}},
      {"a year missing", {"Title", "PubYear"},
       {{{{"Title", Variant("AB")}, {"PubYear", Null()}}}, {{{"Title", Variant("AB")}, {"PubYear", Null()}}}},
       {"", "", "", ""}},
      {"both fields filled and equal", {"Title", "Author"},
       {{{{"Title", Variant("AB")}, {"Author", Variant("Li")}}}, {{{"Title", Variant("AB")}, {"Author", Variant("Li")}}}},
       {"01", "01", "01", "01"}},
      {"a folder deleted into the recycle bin", {"Title"}, {Titled("AB"), Titled("AB", {kDeleted})},
       {"", "", "", ""}},
      {"NULL with empty", {"Title"}, {Titled(Null()), Titled("")}, {"", "", "", ""}},
      {"year as number and as text (integer column)",
       {"PubYear"},
       {{{{"PubYear", Variant(2020)}}}, {{{"PubYear", Variant("2020")}}}},
       {"01", "01", "01", "01"}},
      {"year with a word stays text",
       {"PubYear"},
       {{{{"PubYear", Variant(2020)}}}, {{{"PubYear", Variant("2020年")}}}},
       {"", "", "", ""}},
      {"two fields: the first equal, the second not, then a fold of the second",
       {"Title", "Author"},
       {{{{"Title", Variant("Heart")}, {"Author", Variant("Li")}}},
        {{{"Title", Variant("Heart")}, {"Author", Variant("Wang")}}},
        {{{"Title", Variant("heart")}, {"Author", Variant("wang")}}}},
       {"", "", "12", "12"}},
      {"a record only in the recycle bin", {"Title"}, {Titled("AB"), Titled("AB", {99})}, {"", "", "", ""}},
      {"one record in two folders counts once", {"Title"}, {Titled("AB", {kF1, kF2})}, {"", "", "", ""}},
      {"one record in two folders and its duplicate",
       {"Title"},
       {Titled("AB", {kF1, kF2}), Titled("AB", {kF2})},
       {"01", "01", "01", "01"}},
      {"nested folders in the list", {"Title"}, {Titled("AB"), Titled("AB", {kF1a}), Titled("AB", {kF2})},
       {"01", "01", "01", "01"}, {kF1, kF1a}},
      {"the root's scope leaves the recycle bin out", {"Title"}, {Titled("AB"), Titled("AB", {99})},
       {"", "", "", ""}, {1}},
      {"the recycle bin chosen itself", {"Title"}, {Titled("AB", {99}), Titled("AB", {99})},
       {"01", "01", "01", "01"}, {99}},
  };
  // Each of the symbols that ignoring symbols removes.
  static const std::vector<std::string> kSymbols = {" ", ".", ",", ":", ";", "\u3000", "\u3002",
                                                    "\uFF0C", "\uFF1A", "\uFF1B", "\u3001", "\uFF0E", "\u2014"};
  // Static because the cases keep only c_str() pointers into it. Each call refills it, so cases
  // from an earlier call must not be used after a new one.
  static std::vector<std::string> labels;
  labels.clear();
  // Needed for correctness, not speed: if the vector grew, its strings would move, and a short
  // text stored inside its string object would leave the pointers already handed out dangling.
  labels.reserve(kSymbols.size());
  for (const std::string& symbol : kSymbols) {
    labels.push_back("symbol \"" + symbol + "\"");
    // The symbol stands between letters, so trimming the ends is not enough to make the pair
    // equal. Both flags values with bit 1 set, 1 and 3, must find it.
    cases.push_back({labels.back().c_str(), {"Title"}, {Titled("A" + symbol + "B"), Titled("AB")}, {"", "01", "", "01"}});
  }
  return cases;
}

TEST(RepeatSearchTest, WhatCountsAsADuplicate) {
  for (const RepeatCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // A new database for each case, so that no record of an earlier case can join a group of this
    // one.
    ToolsDatabase db;
    const std::int32_t f1 = db.AddFolder(1, "F1");
    const std::map<std::int32_t, std::int32_t> folders = {
        {kF1, f1}, {kF2, db.AddFolder(1, "F2")}, {kF1a, db.AddFolder(f1, "F1a")},
        {kDeleted, db.AddFolder(99, "Deleted")}};
    // Ids that are no placeholder, such as 1 and 99, reach the database as written.
    const auto real = [&](std::int32_t id) { return folders.contains(id) ? folders.at(id) : id; };
    // Kept in the order of c.records, because Describe turns an id back into its position here.
    Ids liids;
    for (const CaseRecord& record : c.records) {
      Ids in;
      std::transform(record.folders.begin(), record.folders.end(), std::back_inserter(in), real);
      liids.push_back(db.AddRecord(record.columns, in));
    }
    Ids scope;
    std::transform(c.scope.begin(), c.scope.end(), std::back_inserter(scope), real);
    // Needs the folders to exist already. One call serves all four flags values, since the scope
    // does not depend on the fold. No value means that none of the chosen folders is left, which
    // no case here intends.
    const auto folderIds = CRepeatSearch::ScopeFolderIds(db.Db(), scope);
    ASSERT_TRUE(folderIds.has_value());
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      // Bit 1 ignores symbols and bit 2 ignores case, so flags is also the index into c.groups.
      // For flags 2 the arguments are 0 and 2, which convert to false and true.
      const CRepeatSearch search(c.fields, flags & 1, flags & 2);
      EXPECT_EQ(Describe(SearchChecked(db, search, *folderIds), liids), c.groups[static_cast<std::size_t>(flags)]);
    }
  }
}

TEST(RepeatSearchTest, StatementFollowsTheFieldsAndFoldMode) {
  const CRepeatSearch plain({"title"}, false, false);
  EXPECT_EQ(plain.Columns(), std::vector<std::string>{"Title"}) << "the column's own spelling";
  // With no option set, the bare column is the key for grouping and for order, without a
  // RemoveBlank call. The text is matched exactly, blanks included, so a change of layout in the
  // statement fails here too.
  EXPECT_NE(plain.Statement("").find("GROUP BY Title ) AS AA WHERE CC=1 ) )) AND (COALESCE(Title,'')<>'') ORDER BY Title"), std::string::npos);
  const CRepeatSearch caseOnly({"Title"}, false, true);
  // Mode 2 is case alone and mode 3 is both options, the same bits as the flags of the cases.
  EXPECT_NE(caseOnly.Statement("").find("ORDER BY RemoveBlank(Title,2)"), std::string::npos);
  const CRepeatSearch both({"Title", "Author"}, true, true);
  const std::string statement = both.Statement("7,12,7");
  // Each field is selected twice, first folded and then as stored. The stored form is what
  // GroupsCarryTheComparedFieldsAsStored expects to see in the groups.
  EXPECT_NE(statement.find("SELECT LIID,Title,ModifyTime,CreateTime,RemoveBlank(Title,3),RemoveBlank(Author,3),"
                           "Title,Author FROM Literature"),
            std::string::npos);
  // "12" sorts before "7" as text, and the second 7 is dropped.
  EXPECT_NE(statement.find("WHERE FOID IN( 12,7 ) AND"), std::string::npos) << "ids once, sorted as texts";
}

TEST(RepeatSearchTest, GroupsCarryTheComparedFieldsAsStored) {
  ToolsDatabase db;
  // The titles differ in letter case and in the final dot, so neither option alone would bring
  // them together.
  const Ids liids = {db.AddRecord({{"Title", Variant("Heart Failure.")}, {"PubYear", Variant(2020)}}, {1}),
                     db.AddRecord({{"Title", Variant("heart failure")}, {"PubYear", Variant(2020)}}, {1})};
  for (const bool fold : {false, true}) {
    SCOPED_TRACE(fold ? "folded" : "as stored");
    const std::vector<RepeatGroup> groups = CRepeatSearch({"Title", "PubYear"}, fold, fold).Run(db.Sql(), "");
    if (!fold) {
      EXPECT_TRUE(groups.empty());
      // Without folding there is no group to look into, and groups[0] below would be out of range.
      continue;
    }
    ASSERT_EQ(groups.size(), 1u);
    // Keyed by id, so the check does not depend on which record of the group comes first.
    std::map<std::int32_t, std::string> shown;
    for (const RepeatRecord& record : groups[0]) {
      // An ASSERT because the next lines index both entries, which follow the order of the fields
      // given to the search.
      ASSERT_EQ(record.Shown.size(), 2u);
      EXPECT_EQ(record.Shown[1].ToInt32(), 2020);
      shown[record.LIID] = record.Shown[0].StringValue();
    }
    EXPECT_EQ(shown, (std::map<std::int32_t, std::string>{{liids[0], "Heart Failure."}, {liids[1], "heart failure"}}));
  }
}

TEST(RepeatSearchTest, RefusesWhatIsNoColumnAndNoIdList) {
  // Column names become part of the SQL text, so a bad one must be refused when the search is
  // built, before there is a statement. ExFullFile and NOID are also among the fields that
  // ComparableFields leaves out.
  for (const char* name : {"Title;DROP TABLE Literature", "NoSuchField", "ExFullFile", "NOID", ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(CRepeatSearch({name}, false, false), CComError);
  }
  // The id list goes into IN(...) as text, so a text that is not a list of numbers must throw and
  // not be passed on.
  EXPECT_THROW(CRepeatSearch::NormalizeIdList("1,2) OR (1=1"), CComError);
  // Without a field there is no key to group by. The check accepts the throw from the constructor
  // or from Statement.
  EXPECT_THROW(CRepeatSearch({}, false, false).Statement(""), CComError);
}

TEST(RepeatSearchTest, NormalizeIdListAndRemoveSymbols) {
  // Repeated and blank entries vanish and the rest sorts as text, so "100" comes before "12" and
  // "12" before "3". The same folders chosen in another order thus give the same list.
  EXPECT_EQ(CRepeatSearch::NormalizeIdList("12,3,12,,100,"), "100,12,3");
  EXPECT_EQ(CRepeatSearch::NormalizeIdList(""), "");
  // Mixes ASCII and multi-byte symbols, so whole UTF-8 characters must be removed. Working byte by
  // byte would harm the Chinese text: the dash U+2014 ends in the byte 0x94, and so does 研.
  std::string text = "Heart, failure：a study。 — 心衰、研究．";
  CRepeatSearch::RemoveSymbols(text);
  EXPECT_EQ(text, "Heartfailureastudy心衰研究");
}

TEST(RepeatSearchTest, ScopeLeavesOutDeletedFoldersAndTheRecycleBin) {
  ToolsDatabase db;
  const std::int32_t a = db.AddFolder(1, "A");
  const std::int32_t b = db.AddFolder(a, "B");
  EXPECT_EQ(CRepeatSearch::ScopeFolderIds(db.Db(), {}), std::string()) << "no folder: the whole library";
  // The id 4242 belongs to no folder and is dropped. The expected list goes through
  // NormalizeIdList because its order is that of texts, which may differ from the order in which
  // the folders were made.
  EXPECT_EQ(CRepeatSearch::ScopeFolderIds(db.Db(), {b, a, 4242}),
            CRepeatSearch::NormalizeIdList(std::to_string(a) + "," + std::to_string(b)));
  // Must differ from the empty text, which stands for the whole library: a search in folders that
  // are gone would otherwise widen to all records.
  EXPECT_EQ(CRepeatSearch::ScopeFolderIds(db.Db(), {4242}), std::nullopt) << "every chosen folder is gone";
  const auto root = CRepeatSearch::ScopeFolderIds(db.Db(), {1});
  ASSERT_TRUE(root);
  // Commas on both sides make 99 match only as a whole id, not within 199 or 990.
  EXPECT_EQ(("," + *root + ",").find(",99,"), std::string::npos) << *root;
}

TEST(RepeatSearchTest, ComparableFieldsSkipFilesNotesFoldersAndLabels) {
  CComPtr<ITemplates> types;
  ASSERT_EQ(CreateInstance(CLSID_Templates, &types), S_OK);
  ASSERT_EQ(types->Load(Variant((Folivex::Test::BuildProgramFolder() / "Template.xml").string())), S_OK);
  CComPtr<ITemplate> general;
  ASSERT_EQ(types->GetItem(Variant(0), &general), S_OK);
  // Starts from no fields, so the result depends only on the names added below and not on what
  // Template.xml holds.
  ASSERT_EQ(general->RemoveAllFields(), S_OK);
  // "noid" is in lower case to show that the exclusion does not depend on spelling. The three
  // names expected to remain stand among the excluded ones, so their order in the result is
  // checked as well.
  for (const char* name : {"Title", "ExFullFile", "Author", "noid", "ClassLabel", "NoSuchColumn", "PubYear", "ExAllFolder"})
  {
    CComPtr<ITemplateField> field;
    // The caption differs from the name, so a result built from captions would not pass.
    ASSERT_EQ(general->AddField(name, std::string("cap-") + name, &field), S_OK);
  }
  std::vector<std::string> names;
  for (const RepeatField& field : CRepeatSearch::ComparableFields(general.Get())) names.push_back(field.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Title", "Author", "PubYear"}));
}

// Many records of mixed values: NULL, empty, numbers, texts in several
// spellings; every fold mode's grouping is GROUP BY's.
TEST(RepeatSearchTest, MixedValuesGroupLikeGroupBy) {
  ToolsDatabase db;
  // No expected groups are written down. Whether 7, 7.0 and "7" are one key is left to the
  // database, and the search has to agree with its answer.
  const std::vector<Variant> titles = {Null(), Variant(""), Variant(7), Variant(7.0), Variant("7"),
                                       Variant("Heart failure"), Variant("heart, Failure."), Variant("HEART FAILURE"),
                                       Variant("心衰，研究"), Variant("心衰研究"), Variant("A-B"), Variant("a-b")};
  const std::vector<Variant> years = {Null(), Variant(2020), Variant("2020"), Variant("2021")};
  // The fixed seed repeats the same data on each run of a build, so a failure can be reproduced.
  std::mt19937 random(42);
  const SqlConnection sql = db.Sql();
  // One transaction around the 400 inserts spares a commit for each. About one record in five goes
  // into folder 99 and must stay out of the groups.
  SqlTransaction transaction(sql);
  for (int i = 0; i < 400; ++i)
    db.AddRecord({{"Title", titles[random() % titles.size()]}, {"PubYear", years[random() % years.size()]}},
                 {random() % 5 == 0 ? 99 : 1});
  transaction.Commit();
  for (int flags = 0; flags < 4; ++flags) {
    SCOPED_TRACE(flags);
    // The returned groups are not needed: SearchChecked does the checking itself.
    SearchChecked(db, CRepeatSearch({"Title"}, flags & 1, flags & 2), "");
    SearchChecked(db, CRepeatSearch({"Title", "PubYear"}, flags & 1, flags & 2), "");
  }
}

}  // namespace

namespace {

// A library of 100,000 records made in one statement: titles and journals
// in several spellings, some NULL, empty or blank, many found once only;
// every tenth record filed twice, every fiftieth in the recycle bin.
void MakeLargeLibrary(const ToolsDatabase& db, std::int32_t folder, std::int32_t second) {
  const SqlConnection sql = db.Sql();
  SqlTransaction transaction(sql);
  // The first WHEN that fits decides. Rows 13, 30024 and 90046 get 'Paper. 13' and row 60035 gets
  // 'PAPER 13', so they share one title only when folded. Rows 13 and 90046 also share the year
  // 2001, which makes a pair for the search by title and year. The 'Only once' and 'Single' values
  // carry the row number and so never repeat.
  sql.Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
      "INSERT INTO Literature(Title,Magazine,PubYear) SELECT "
      "CASE WHEN i%10=0 THEN NULL WHEN i%10=1 THEN '' WHEN i%10=2 THEN 'Only once '||i "
      "WHEN i%4=3 THEN upper('paper '||(i%30011)) ELSE 'Paper. '||(i%30011) END, "
      "CASE WHEN i%7=0 THEN NULL WHEN i%7=1 THEN '' WHEN i%7=2 THEN '  ' WHEN i%997=5 THEN 'Single '||i "
      "WHEN i%5=4 THEN 'journal, '||(i%89) ELSE 'Journal '||(i%89) END, "
      "CASE WHEN i%3=0 THEN NULL ELSE 2000+i%3 END FROM n");
  sql.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT CASE WHEN LIID%50=0 THEN 99 ELSE ? END,LIID FROM Literature",
              {Variant(folder)});
  // An id ending in 3 is no multiple of 50, so the records filed twice are not in the recycle bin.
  // They must still count once each.
  sql.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,LIID FROM Literature WHERE LIID%10=3", {Variant(second)});
  transaction.Commit();
}

// ignore switches both options together; the modes with one option alone are left to the smaller
// tests.
struct LargeCase {
  const char* label;
  std::vector<std::string> fields;
  bool ignore;
};

}  // namespace

// The search's groups on a large library are those of the plain GROUP BY
// of the folded fields, records empty in any compared field in none of
// them.
TEST(RepeatSearchTest, ALargeLibraryGroupsLikeGroupBy) {
  ToolsDatabase db;
  const std::int32_t folder = db.AddFolder(1, "文献");
  MakeLargeLibrary(db, folder, db.AddFolder(1, "另一个"));
  const LargeCase cases[] = {
      {"journal as it is", {"Magazine"}, false},
      {"journal folded", {"Magazine"}, true},
      {"title folded", {"Title"}, true},
      {"title and year", {"Title", "PubYear"}, false},
      {"journal and year folded", {"Magazine", "PubYear"}, true},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const CRepeatSearch search(c.fields, c.ignore, c.ignore);
    const std::vector<RepeatGroup> groups = SearchChecked(db, search, "");
    // Guards against an empty pass: SearchChecked would also be content if both sides found
    // nothing.
    EXPECT_GT(groups.size(), 10u);
    for (const RepeatGroup& group : groups)
      for (const RepeatRecord& record : group) {
        // Checks each record directly, apart from GroupBy. A journal of two blanks may form a
        // group when searched as it is, but must not appear in one once the fold leaves nothing of
        // it.
        const bool anyEmpty = std::any_of(record.Values.begin(), record.Values.end(), [&](const Variant& value) {
          return value.IsNull() || value.IsEmpty() ||
                 (value.Type() == VT_BSTR && FolIO::RemoveBlank(value.StringValue(), search.FoldMode()).empty());
        });
        // An ASSERT, so that a broken search stops at the first bad record and does not report
        // thousands.
        ASSERT_FALSE(anyEmpty) << record.LIID;
      }
  }
  // The automatic removal then deletes all but one record of each of
  // GROUP BY's groups, and no group is left.
  const CRepeatSearch journals({"Magazine", "PubYear"}, true, true);
  // One record of each group stays: groups of 3 and 5 would add 2 and 4. The sum comes from
  // GroupBy, so it does not rest on the search being tested.
  std::size_t expected = 0;
  for (const auto& group : GroupBy(db, journals, "")) expected += group.size() - 1;
  const CRepeatRemoval removal(journals.Run(db.Sql(), ""));
  // Each record gets the same default traits, so the choice within a group is not tested here,
  // only how many are chosen.
  const std::vector<std::int32_t> chosen = removal.PlanAutomatic({}, [](std::int32_t) { return RecordTraits{}; });
  EXPECT_EQ(chosen.size(), expected);
  CRepeatRemoval(removal.Groups()).DeleteRecords(db.Db(), chosen, true);
  // Together with the count above, this shows that one record was kept in each group: too few
  // deletions would leave a group behind, and the count rules out too many.
  EXPECT_TRUE(GroupBy(db, journals, "").empty());
}
