// Counting the statistics dimensions and finding the records behind a
// value, on a real database.
#include "Folivex/tools/statistics/AnalyzeCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

namespace {

using Analyze::AnalyzeCounter;
using Analyze::DimensionResult;
using Analyze::DimensionResults;
using ToolsTest::Columns;
using ToolsTest::Ids;

// Runs the counting and lookup queries against a real library database and compares them with
// results worked out by hand. The fixture empties the library and makes one folder; the tests add
// records and then ask a fresh AnalyzeCounter, for which an empty folder list stands for the whole
// library outside the recycle bin. Counts and record lookups have to agree on how a field is split
// into parts. This helper dereferences the lookup directly, so a field id must be one the
// dimension table holds.
const Analyze::StatisticsDimension& Dimension(int fieldId) { return *Analyze::DimensionByField(fieldId); }

class AnalyzeCounterTest : public ::testing::Test {
 protected:
  // Removes all records and folder links first, so that library-wide counts see only what a test
  // adds itself.
  AnalyzeCounterTest() {
    db_.Sql().Execute("DELETE FROM FolderNexus");
    db_.Sql().Execute("DELETE FROM Literature");
    folder_ = db_.AddFolder(1, "课题");
  }

  std::int32_t Add(const Columns& columns) const { return db_.AddRecord(columns, {folder_}); }
  AnalyzeCounter Counter() const { return AnalyzeCounter(db_.Sql()); }
  // Makes comparisons independent of the order in which a query returns its ids; expected lists
  // are written in ascending order.
  static Ids Sorted(Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  ToolsTest::ToolsDatabase db_;
  std::int32_t folder_ = 0;
};

// The first record holds Li twice but adds one, and the second adds another, so Li has 2 and Wang
// 1. Values are trimmed and keep their letter case, while left-out words ignore case and must
// match a whole value: "cancer" drops Cancer, CANCER and cancer but keeps cancerous.
TEST_F(AnalyzeCounterTest, CountsEachDistinctPartOncePerRecord) {
  const Ids ids = {
      Add({{"Author", Variant(" Li ; Wang;Li ")}, {"PubYear", Variant(2009)}, {"Keyword", Variant("Cancer;tumour")}}),
      Add({{"Author", Variant("Li")}, {"PubYear", Variant("2009")}, {"Keyword", Variant("cancer")}}),
      Add({{"Author", Variant(";; ;")}, {"PubYear", Variant(2010)}, {"Keyword", Variant("CANCER;cancerous")}}),
      Add({{"Author", Variant("   ")}, {"Magazine", Variant("Cell; Reports")}}),
  };
  struct Case {
    const char* label;
    int fieldId;
    Analyze::LeftOut leftOut;
    DimensionResults expected;
  } cases[] = {
      {"a repeated name counts once per record; empty parts and blanks count nothing",
       16,
       {},
       {{"Li", 2}, {"Wang", 1}}},
      {"a year stored as a number and as text is one value", 27, {}, {{"2009", 2}, {"2010", 1}}},
      {"letter case makes values", 14, {}, {{"CANCER", 1}, {"Cancer", 1}, {"cancer", 1}, {"cancerous", 1}, {"tumour", 1}}},
      {"a lower-case word leaves out every case variant, a word that only begins a value nothing",
       14,
       {"cancer", "tum"},
       {{"cancerous", 1}, {"tumour", 1}}},
      {"a journal is split at ';' like every dimension", 23, {}, {{"Cell", 1}, {"Reports", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The same records are reached by three routes, the whole library, a folder scope and a list
    // of ids, so the results must be equal, their order included.
    const DimensionResults library = Counter().CountDimension(Dimension(c.fieldId), {}, c.leftOut);
    EXPECT_EQ(library, c.expected);
    EXPECT_EQ(Counter().CountDimension(Dimension(c.fieldId), {folder_}, c.leftOut), c.expected) << "folder scope";
    EXPECT_EQ(Counter().CountRecords(Dimension(c.fieldId), ids, c.leftOut), c.expected) << "the chart's count";
  }
}

// At count 3, abc comes before 李四 although it stands later in the input, so ties follow the name
// order. In that order capitals go before small letters, which puts Zhou ahead of abc in the
// second sort, where counts play no part.
TEST_F(AnalyzeCounterTest, OrdersByCountOrPinyin) {
  DimensionResults results{{"张三", 1}, {"Zhou", 5}, {"2009", 2}, {"李四", 3}, {"abc", 3}};
  Analyze::SortResults(results, false);
  EXPECT_EQ(results, (DimensionResults{{"Zhou", 5}, {"abc", 3}, {"李四", 3}, {"2009", 2}, {"张三", 1}}));
  Analyze::SortResults(results, true);
  EXPECT_EQ(results, (DimensionResults{{"2009", 2}, {"Zhou", 5}, {"abc", 3}, {"李四", 3}, {"张三", 1}}))
      << "Latin and digits before ideographs, ideographs by pinyin (li before zhang)";
}

// A value matches just a whole part in the same letter case. The near misses would catch a loose
// text search: Lin begins with Li, and with % and _ read as wildcards, 100%_pure would also match
// "100 pure" and "1000xpure".
TEST_F(AnalyzeCounterTest, ValueRecordsTakeOnlyExactParts) {
  const std::int32_t li1 = Add({{"Author", Variant("Li;Wang")}});
  const std::int32_t li2 = Add({{"Author", Variant("Zhang; Li")}});
  Add({{"Author", Variant("Lin")}});
  Add({{"Author", Variant("LI")}});
  const std::int32_t obrien = Add({{"Author", Variant("O'Brien")}});
  const std::int32_t percent = Add({{"Keyword", Variant("100%_pure")}});
  Add({{"Keyword", Variant("100 pure")}});
  Add({{"Keyword", Variant("1000xpure")}});
  const std::int32_t year = Add({{"PubYear", Variant(2009)}});
  // Lies in a second folder, so it belongs to the library-wide result for Li but not to the one
  // limited to folder_.
  const std::int32_t outside = db_.AddRecord({{"Author", Variant("Li")}}, {db_.AddFolder(1, "其他")});
  struct Case {
    const char* label;
    int fieldId;
    const char* value;
    Ids expected;
  } cases[] = {
      {"Li is not Lin nor LI", 16, "Li", {li1, li2, outside}},
      {"an apostrophe", 16, "O'Brien", {obrien}},
      {"'%' and '_' are letters of the value", 14, "100%_pure", {percent}},
      {"a year stored as a number", 27, "2009", {year}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Sorted(Counter().ValueRecords(Dimension(c.fieldId), {}, c.value)), c.expected);
  }
  EXPECT_EQ(Sorted(Counter().ValueRecords(Dimension(16), {folder_}, "Li")), (Ids{li1, li2})) << "in the scope only";
  // Searches only the ids handed in: obrien drops out for its value, and li1 is missing because it
  // was not offered.
  EXPECT_EQ(Sorted(Counter().ValueRecordsAmong(Dimension(16), {li2, obrien, outside}, "Li")), (Ids{li2, outside}));
  // Nine records went into folder_ through Add and one into the other folder, hence 9 here and 10
  // for the library.
  EXPECT_EQ(Counter().ScopeRecords({folder_}).size(), 9u) << "every record of the scope, carrying the field or not";
  EXPECT_EQ(Counter().ScopeRecords({}).size(), 10u);
}

// A and B lie in live folders, C in a folder under the recycle bin and D in the bin itself, so
// only A and B may be counted.
TEST_F(AnalyzeCounterTest, ScopeLeavesOutTheRecycleBin) {
  const std::int32_t child = db_.AddFolder(folder_, "子目录");
  const std::int32_t binned = db_.AddFolder(kRecycleBinFolder, "删除的目录");
  db_.AddRecord({{"Author", Variant("A")}}, {folder_});
  db_.AddRecord({{"Author", Variant("B")}}, {child});
  db_.AddRecord({{"Author", Variant("C")}}, {binned});
  db_.AddRecord({{"Author", Variant("D")}}, {kRecycleBinFolder});
  CComPtr<ILIFolder> root;
  ASSERT_EQ(db_.Db()->GetFolder(1, &root), S_OK);
  CComPtr<ILIFolder> bin;
  ASSERT_EQ(db_.Db()->GetFolder(kRecycleBinFolder, &bin), S_OK);
  CComPtr<ILIFolder> topic;
  ASSERT_EQ(db_.Db()->GetFolder(folder_, &topic), S_OK);

  // With true the scope takes in subfolders, which is how B in the child folder is reached from
  // the root; with false, as for topic below, it is the folder alone.
  const Analyze::AnalyzeScope whole = Analyze::MakeAnalyzeScope(db_.Db(), root.Get(), true);
  EXPECT_TRUE(whole.rootCaption.starts_with("基本分析("));
  EXPECT_EQ(Counter().CountDimension(Dimension(16), whole.folders, {}), (DimensionResults{{"A", 1}, {"B", 1}}));
  const Analyze::AnalyzeScope alone = Analyze::MakeAnalyzeScope(db_.Db(), topic.Get(), false);
  EXPECT_EQ(alone.rootCaption, "基本分析(课题)");
  EXPECT_EQ(alone.folders, (Ids{folder_}));
  // Choosing the recycle bin gives the caption of the whole-library analysis, not one with the
  // bin's name.
  EXPECT_EQ(Analyze::MakeAnalyzeScope(db_.Db(), bin.Get(), true).rootCaption, "全部记录");
  EXPECT_TRUE(Analyze::MakeAnalyzeScope(db_.Db(), nullptr, true).folders.empty());
  // "全部记录" is the live library: nothing that lies only in the bin.
  EXPECT_EQ(Counter().CountDimension(Dimension(16), {}, {}), (DimensionResults{{"A", 1}, {"B", 1}}));
  EXPECT_EQ(Counter().ScopeRecords({}).size(), 2u);
  // The lookup by value must leave out binned records just as the count does, or a node's count
  // and its list would differ.
  EXPECT_EQ(Counter().ValueRecords(Dimension(16), {}, "C"), Ids{});
}

TEST_F(AnalyzeCounterTest, CountsMarksAndLabels) {
  for (const int status : {3, 3, 5, 7, 0, 1})
    Add({{"ReadStatus", Variant(status)}});
  // Slots 0 to 4 hold statuses 3 to 7, so two 3s, one 5 and one 7 give 2, 0, 1, 0, 1. Statuses 0
  // and 1 are not counted.
  EXPECT_EQ(Counter().CountMarks(), (std::array<int, 5>{2, 0, 1, 0, 1}));
  // Takes the status itself and not the slot; slot 3 stands for status 6, which no record has.
  EXPECT_EQ(Counter().MarkRecords(3).size(), 2u);

  const std::int32_t a = Add({});
  const std::int32_t b = Add({});
  db_.Label(a, "综述");
  db_.Label(b, "综述");
  db_.Label(b, "方法");
  db_.Label(0, "空标签");
  const std::vector<Analyze::LabelCount> labels = Analyze::CountClassLabels(db_.Db());
  ASSERT_EQ(labels.size(), 2u) << "a label no record carries gets no node";
  EXPECT_EQ(labels[0].title, "综述");
  EXPECT_EQ(labels[0].count, 2);
  EXPECT_EQ(labels[1].title, "方法");
  EXPECT_EQ(labels[1].count, 1);
  // The id that came with the count leads back to the records, and both records behind the count
  // of 2 are found.
  EXPECT_EQ(Sorted(Counter().ClassLabelRecords(labels[0].id)), (Ids{a, b}));
}

// Only the last of the 300001 ids belongs to a record, so a query that cut the list short would
// find nothing. Both the count and the lookup have to take a list of this length.
TEST_F(AnalyzeCounterTest, TakesHundredsOfThousandsOfIds) {
  const std::int32_t first = Add({{"Author", Variant("Li")}});
  Ids ids;
  for (std::int32_t id = 1; id <= 300000; ++id) ids.push_back(id + first);
  ids.push_back(first);
  EXPECT_EQ(Counter().CountRecords(Dimension(16), ids, {}), (DimensionResults{{"Li", 1}}));
  EXPECT_EQ(Counter().ValueRecordsAmong(Dimension(16), ids, "Li"), (Ids{first}));
}

}  // namespace
