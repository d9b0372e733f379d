// The literature list's cells over a loaded record set: texts, icons, the
// bold font of unread records and the tooltips of the icon columns.

#include "FolIO/ITemplates.h"
#include "Folivex/library/records/RecordFields.h"
#include "Folivex/library/records/tests/RecordSetFixture.h"
#include "Folivex/library/views/ReportLIRecord.h"
#include "Platform/ClassRegistry.h"

namespace LibraryTest {
namespace {

// Checks what CReportLIRecord answers for the rows of a loaded record set: cell text, bold flag,
// icon number and tooltip. Each test adds records to folder 2, loads that folder, waits for the
// load, and then compares the cells with a table of expected values. The tables address records by
// row number, which follows the order of the AddRecord calls, so a record inserted in between
// shifts every later row.
constexpr const char* kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";
constexpr const char* kJournalType = "{041D4F77-279E-4405-0002-4388361B9CFF}";
constexpr int kModifyTime = 2;
constexpr int kCreateTime = 3;
constexpr int kType = 6;
constexpr int kTitle = 7;

class ReportLIRecordTest : public RecordSetFixture {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can use both templates
  // without checking them.
  void SetUp() override {
    RecordSetFixture::SetUp();
    ASSERT_EQ(CreateInstance(CLSID_Templates, &types), S_OK);
    ASSERT_EQ(types->Load(Variant((Folivex::Test::BuildProgramFolder() / "Template.xml").string())), S_OK);
    ASSERT_EQ(types->GetTemplate(Variant(kGeneralType), &general), S_OK);
  }

  CComPtr<ITemplates> types;
  CComPtr<ITemplate> general;
};

TEST_F(ReportLIRecordTest, CellsOfTheRows) {
  const std::int32_t unread = AddRecord(2, {{"ReadStatus", Variant(0)},
                                            {"Title", Variant("肺癌筛查")},
                                            {"Abstract", Variant("目的")},
                                            {"Type", Variant(kJournalType)},
                                            {"CreateTime", Variant::Date(45000.5)}});
  const std::int32_t read = AddRecord(2, {{"ReadStatus", Variant(1)}, {"Type", Variant("{00000000-0000-0000-0000-000000000000}")}});
  const std::int32_t essence = AddRecord(2, {{"ReadStatus", Variant(2)}, {"Abstract", Variant("结论")}});
  Attach(essence, 1);
  const std::int32_t marked = AddRecord(2, {{"ReadStatus", Variant(4)}});
  // The value passed is 0x2003. Row 3 expects icon 20 for it, where the plain 1 attached to row 2
  // gives 19.
  Attach(marked, 3 | 0x2000);
  const std::int32_t favourite = AddRecord(2, {{"ReadStatus", Variant(0)}});
  // Being filed in 5 outranks the unread state: ReadStatus is 0 as in row 0, yet this row expects
  // icon 3 and no bold.
  File(favourite, 5);
  const std::int32_t pdf = AddRecord(2, {{"ReadStatus", Variant(8)}});
  records->LoadFolder(2, true);
  WaitForLoad();
  // Pins the row order before the table relies on it; a fatal check, since with another order the
  // later mismatches would mean nothing.
  ASSERT_EQ(Shown(), (Ids{unread, read, essence, marked, favourite, pdf}));

  const CReportLIRecord cells(*records, types, general);
  const struct {
    const char* label;
    int row;
    bool bold;
    int readIcon;
    // Without an attachment the icon tells whether there is an abstract, 7 or 6. An attachment
    // takes precedence: row 2 has an abstract too and still expects 19.
    int abstractIcon;
  } rows[] = {
      {"unread with an abstract", 0, true, 0, 7},
      {"read without one", 1, false, 1, 6},
      {"essence with a full text", 2, false, 2, 19},
      {"read mark 4 with a free link", 3, false, 9, 20},
      {"unread favourite", 4, false, 3, 6},
      {"left by the PDF update", 5, false, 22, 6},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(cells.GetItemMetrics(r.row, kNumberColumn).text, std::to_string(r.row + 1)) << r.label;
    EXPECT_EQ(cells.GetItemMetrics(r.row, kTitle).bold, r.bold) << r.label;
    EXPECT_EQ(cells.GetItemMetrics(r.row, kReadMarkIconField).icon, r.readIcon) << r.label;
    EXPECT_EQ(cells.GetItemMetrics(r.row, kAbstractIconField).icon, r.abstractIcon) << r.label;
    EXPECT_EQ(cells.GetItemMetrics(r.row, kTitle).icon, -1) << r.label;
  }
  EXPECT_EQ(cells.GetItemMetrics(0, kTitle).text, "肺癌筛查");
  EXPECT_EQ(cells.GetItemMetrics(0, kType).text, "期刊");
  EXPECT_EQ(cells.GetItemMetrics(1, kType).text, "通用") << "an unknown type shows the general one";
  const std::string created = cells.GetItemMetrics(0, kCreateTime).text;
  EXPECT_FALSE(created.empty());
  EXPECT_EQ(cells.GetItemMetrics(0, kModifyTime).text, created) << "never modified: the creation time";
  // Six records fill rows 0 to 5, so 6 is the first row out of range; it must give empty text and
  // no bold.
  EXPECT_EQ(cells.GetItemMetrics(6, kTitle).text, "") << "past the last row";
  EXPECT_FALSE(cells.GetItemMetrics(6, kTitle).bold);
}

TEST_F(ReportLIRecordTest, TooltipsOfTheIconColumns) {
  AddRecord(2, {{"ReadStatus", Variant(0)}, {"Abstract", Variant("目的")}});
  AddRecord(2, {{"ReadStatus", Variant(1)}});
  Attach(AddRecord(2, {{"ReadStatus", Variant(2)}}), 1);
  // Has both an abstract and an attachment, so the expected link tooltip shows that the attachment
  // wins.
  Attach(AddRecord(2, {{"ReadStatus", Variant(4)}, {"Abstract", Variant("目的")}}), 3 | 0x2000);
  AddRecord(2, {{"ReadStatus", Variant(9)}});
  records->LoadFolder(2, true);
  WaitForLoad();

  // Tooltips need no templates, so both are null here.
  const CReportLIRecord cells(*records, nullptr, nullptr);
  // Only row 3 takes its text from these names: ReadStatus 4 gives the second one. Statuses 0, 1
  // and 2 have fixed texts, and 9 gives an empty tooltip.
  const CReportLIRecord::ReadMarkTexts marks{"待读", "重要", "已引用", "存疑", "备用"};
  const struct {
    int row;
    const char* readTip;
    const char* abstractTip;
  } rows[] = {
      {0, "该篇文献还没有被阅读", "该篇题录有摘要"},
      {1, "已经阅读并且评价一般", "该篇题录无摘要"},
      {2, "已经被阅读并且非常好", "该题录有全文，双击打开全文"},
      {3, "重要", "该题录有免费全文链接"},
      {4, "", "该篇题录无摘要"},
  };
  // Rows that keep every text, then rows that keep the shown ones only.
  for (const bool narrow : {false, true}) {
    // The second pass reloads under the reduced columns but keeps the same cells object, which
    // must therefore answer from the reloaded rows. The expected tooltips do not change.
    if (narrow) {
      records->SetListColumns({kReadMarkIconField, kAbstractIconField, kTitle});
      records->LoadFolder(2, true);
      WaitForLoad();
    }
    for (const auto& r : rows) {
      EXPECT_EQ(cells.GetItemTip(r.row, kReadMarkIconField, marks), r.readTip) << r.row << (narrow ? " narrow" : "");
      EXPECT_EQ(cells.GetItemTip(r.row, kAbstractIconField, marks), r.abstractTip) << r.row << (narrow ? " narrow" : "");
    }
  }
  EXPECT_EQ(cells.GetItemTip(0, kTitle, marks), "") << "other columns keep the list's own tooltip";
  EXPECT_EQ(cells.GetItemTip(9, kReadMarkIconField, marks), "");
}

}  // namespace
}  // namespace LibraryTest
