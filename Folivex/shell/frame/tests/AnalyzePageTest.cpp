// The statistics page in the main frame over a library of its own: ribbon
// tab 14, the tree's dimensions and values, the chart beside the list, marks
// and labels, the settings dialog and the saved picture.
#include <gtest/gtest.h>
#include "SRC/WxText.h"

#include <algorithm>

#include <fstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/IdList.h"
#include "FolIO/ui/ExportDialog.h"
#include "FolIO/ui/ExportDlg.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/ui/CommandRouting.h"
#include "Platform/ClassRegistry.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/shell/frame/RightView.h"
#include "Folivex/tools/statistics/AnalyzeBasePage.h"
#include "Folivex/tools/statistics/AnalyzeChartView.h"
#include "Folivex/tools/statistics/AnalyzeFilterPage.h"
#include "Folivex/tools/statistics/AnalyzeRecord.h"
#include "Folivex/tools/statistics/AnalyzeSetDlg.h"
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/tools/statistics/AnalyzeView.h"
#include "Folivex/tools/statistics/NewFilterDlg.h"
#include "Folivex/tools/statistics/RecordItemProgress.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Folivex/ui/controls/Label.h"
#include "Folivex/ui/controls/XTabCtrl.h"
#include "Folivex/ui/MessageBox.h"
#include "tests/support/ModalWatchdog.h"

namespace {

using LibraryViewsTest::Ids;

// Fills the library with six hand-made records, ids[0] to ids[5] in row order, and 25 uniform ones
// in a sub-folder, then opens the real main frame on tab 14. The tests drive the tree (view) and
// the chart and read back what the record list was asked to show. The expected counts all follow
// from the rows in SetUp, so a changed row changes many expectations.
class AnalyzePageTest : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    Execute("DELETE FROM FolderNexus");
    Execute("DELETE FROM Literature");
    topic = AddFolder(1, "课题");
    const struct {
      const char* author;
      int year;
      const char* keyword;
      int readStatus;
    } rows[] = {
        {"Li; Wang", 2009, "癌症;Cancer", 3}, {"Li", 2010, "cancer", 3},       {"Lin", 2009, "肿瘤", 5},
        {"O'Brien", 2011, "100%_pure", 7},    {"Wang ; Li ; Li", 2008, "", 0}, {"张三", 2009, "肿瘤", 1},
    };
    // The order of insertion matters: the tests name records by their index in ids, and Listed
    // compares ascending ids.
    for (const auto& row : rows)
      ids.push_back(Add(row.author, row.year, row.keyword, row.readStatus, topic));
    // 25 themes for the limits, in the folder below the topic.
    const std::int32_t below = AddFolder(topic, "子课题");
    // Years 2000 to 2002 keep these records clear of the years 2008 to 2011 of the six rows, so
    // the count for 2009 stays 3. Their ids are not kept, but they follow directly on ids.back().
    for (int i = 0; i < 25; ++i)
      Add("Zhao", 2000 + i % 3, "", 0, below, "主题" + std::to_string(100 + i));
    Label(ids[0], "综述");
    Label(ids[1], "综述");
    Label(ids[3], "方法");
    // Written before the frame is created, so that the frame finds it in place from the start.
    home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");

    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    mainFrame->SetSize(1200, 800);
    mainFrame->Show();
    list = CLIReportWnd::GetRegistered();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Folivex::Test::FrameTreeShown(mainFrame));
    // The list has to finish its first load before the tab changes, otherwise that load could
    // still be running when a test looks at the list.
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(mainFrame->OnSelectRibbonTab(14), 0);
    view = CAnalyzeView::GetRegistered();
    chart = CAnalyzeChartView::GetRegistered();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(chart, nullptr);
    // The tree is filled and shown through the event loop; the tests use its root item at once, so
    // SetUp waits for both.
    ASSERT_TRUE(DispatchUntil([&] { return view->GetRootItem().IsOk() && view->IsShownOnScreen(); }));
  }
  void TearDown() override {
    // SetUp can stop at a failed assertion before the frame exists, hence the null test.
    if (mainFrame) mainFrame->Destroy();
    // wx puts off the deletion of a destroyed top-level window; the event loop gets a turn here,
    // before the base class takes the library down.
    wxYield();
    list = nullptr;
    LibraryViewsFixture::TearDown();
  }

  std::int32_t Add(const std::string& author, int year, const std::string& keyword, int readStatus,
                   std::int32_t folder, const std::string& theme = "") const {
    CComPtr<IUnknown> connection;
    db->GetConnection(&connection);
    const SqlConnection sql(connection.Get());
    sql.Execute("INSERT INTO Literature(Title,Author,PubYear,Keyword,ReadStatus,Theme) VALUES(?,?,?,?,?,?)",
                {Variant("题录" + author), Variant(author), Variant(year), Variant(keyword), Variant(readStatus),
                 Variant(theme)});
    // Read before the FolderNexus insert, which would replace the last inserted id with its own.
    const auto liid = static_cast<std::int32_t>(sql.LastInsertId());
    sql.Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(?,?)", {Variant(folder), Variant(liid)});
    return liid;
  }
  void Label(std::int32_t liid, const std::string& title) const {
    // Creates the label on first use only, with the number of existing labels as its index: the
    // first gets 0, the second 1. The second statement then links the record by title, so two
    // records labelled alike share one ClassLabel row.
    Execute("INSERT INTO ClassLabel(Title,LabelIndex) SELECT '" + title +
            "',(SELECT COUNT(*) FROM ClassLabel) WHERE NOT EXISTS(SELECT 1 FROM ClassLabel WHERE Title='" + title +
            "')");
    Execute("INSERT INTO ClassLabelNexus(CLID,LIID) SELECT CLID," + std::to_string(liid) +
            " FROM ClassLabel WHERE Title='" + title + "'");
  }

  // Looks at direct children only and compares the whole text with its count, as in "Li [3]". The
  // answer is an invalid id when nothing matches, which the tests use to check that a value is
  // gone. The parent must have been expanded for its values to be there.
  wxTreeItemId Child(const wxTreeItemId& parent, const std::string& text) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = view->GetFirstChild(parent, cookie); child.IsOk();
         child = view->GetNextChild(parent, cookie))
      if (Utf8(view->GetItemText(child)) == text) return child;
    return {};
  }
  std::vector<std::string> Texts(const wxTreeItemId& parent) const {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = view->GetFirstChild(parent, cookie); child.IsOk();
         child = view->GetNextChild(parent, cookie))
      texts.push_back(Utf8(view->GetItemText(child)));
    return texts;
  }
  wxTreeItemId Dimension(const char* caption) const { return Child(view->GetRootItem(), caption); }
  // The records the tree or the chart last asked the list to show, once
  // the list has finished loading them.
  Ids Listed(const Ids&) {
    std::string shown = view->GetShownRecords();
    // With a fake list installed the last recorded request counts, and no request, or one without
    // data, reads as an empty list. Otherwise the tree's own record string is used, and the real
    // list is given time to load.
    if (fakeList) {
      const auto requests = fakeList->Of(WM_SHOW_RECORDS);
      shown = requests.empty() || !requests.back().show ? "" : requests.back().show->idList;
    } else {
      EXPECT_TRUE(WaitForList());
    }
    Ids sent = FolIO::ParseIdList(shown);
    // Sorted because the tests check which records are shown, not their order.
    std::sort(sent.begin(), sent.end());
    return sent;
  }
  std::vector<Analyze::ChartItem> ChartItems() const { return chart->GetModel().Items(); }
  bool ChartColumnShown() const {
    // Pane 0 is the chart, the first window CRightView hands to the splitter.
    return !mainFrame->GetRightView()->GetAnalyzeSplitter()->IsPaneHidden(0);
  }
  // Starts from default settings on each call, so filter words given in one call are not part of
  // the next one's settings.
  void ApplyLimit(int choice, bool useFilter = true, std::vector<std::string> words = {}) {
    Analyze::AnalyzeSettings settings;
    settings.displayChoice = choice;
    settings.useFilter = useFilter;
    settings.filterWords = std::move(words);
    view->ApplySettings(settings);
  }

  std::int32_t topic = 0;
  Ids ids;
  CMainFrame* mainFrame = nullptr;
  CAnalyzeView* view = nullptr;
  CAnalyzeChartView* chart = nullptr;
};

TEST_F(AnalyzePageTest, UserWalksThroughThePage) {
  EXPECT_EQ(Utf8(view->GetItemText(view->GetRootItem())), "基本分析(我的文献库)");
  EXPECT_EQ(Texts(view->GetRootItem()),
            (std::vector<std::string>{"主题词", "关键词", "作者", "发表时间", "发表期刊", "作者单位"}));
  EXPECT_TRUE(ChartColumnShown());
  EXPECT_TRUE(Analyze::AnalyzeSettingsFile().Load(home.Path() / "userconfig.xml"));

  const wxTreeItemId authors = Dimension("作者");
  view->Expand(authors);
  // The 25 come from the sub-folder, so the count takes in folders below the topic. "Li" stands in
  // records 0, 1 and 4; record 4 names it twice but counts once, and the blanks around its
  // semicolons do not make separate names. "Wang" stands in records 0 and 4. The order is by
  // falling count.
  EXPECT_EQ(Texts(authors),
            (std::vector<std::string>{"Zhao [25]", "Li [3]", "Wang [2]", "Lin [1]", "O'Brien [1]", "张三 [1]"}));

  view->SelectItem(authors);
  Ids scope(ids);
  // Relies on the database giving consecutive ids to the 25 records added right after the six. The
  // loop extends the copy, so ids.back() stays fixed while it runs.
  for (std::int32_t id = ids.back() + 1; id <= ids.back() + 25; ++id) scope.push_back(id);
  EXPECT_EQ(Listed(scope), scope) << "every record of the scope";
  EXPECT_TRUE(chart->GetReport()->IsShown());
  EXPECT_FALSE(chart->GetChoice(0)->IsShown());
  EXPECT_EQ(Utf8(chart->GetReport()->GetColumn(0)->GetTitle()), "作者");
  std::vector<Analyze::ChartItem> tree;
  for (const Analyze::DimensionResult& result : view->GetResults(16)) tree.push_back({result.value, result.count});
  // The vectors are compared item by item, so the order has to agree as well as the names and
  // counts.
  EXPECT_EQ(ChartItems(), tree) << "tree and chart count alike";

  // Picking a single value replaces the chart's report with a hint until the secondary analysis is
  // run. Record 2 holds "Lin", which a search for the bare beginning of the name would bring in.
  view->SelectItem(Child(authors, "Li [3]"));
  EXPECT_EQ(Listed(Ids{ids[0], ids[1], ids[4]}), (Ids{ids[0], ids[1], ids[4]})) << "Li, not Lin";
  EXPECT_TRUE(chart->GetHint()->IsShown());
  EXPECT_FALSE(chart->GetReport()->IsShown());
  // Brings the commands' enabled state up to date with the new selection before it is read.
  mainFrame->UpdateCommands();
  ASSERT_TRUE(mainFrame->IsCommandEnabled(CommandIds::kAnalyzeSecondary));
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAnalyzeSecondary));
  EXPECT_TRUE(chart->GetChoice(0)->IsShown());
  EXPECT_TRUE(chart->GetReport()->IsShown());
  // The three records are 0, 1 and 4, from 2009, 2010 and 2008, so each year counts one.
  EXPECT_EQ(ChartItems(), (std::vector<Analyze::ChartItem>{{"2010", 1}, {"2009", 1}, {"2008", 1}}))
      << "the value's records by year, newest first";
  // The list finishes loading and waiting paint events run before the picture is taken.
  EXPECT_TRUE(WaitForList());
  wxYield();
  SaveScreenshot(mainFrame, "statistics-page.png");
  // An apostrophe would end a quoted SQL text early, so this value shows that the name gets
  // through the query whole.
  view->SelectItem(Child(authors, "O'Brien [1]"));
  EXPECT_EQ(Listed(Ids{ids[3]}), (Ids{ids[3]})) << "an apostrophe";

  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAnalyzeCustomMarks));
  EXPECT_EQ(Utf8(view->GetItemText(view->GetRootItem())), "自定义标记");
  // Records 0 and 1 have read state 3, record 2 has 5 and record 3 has 7. States 0 and 1, which
  // the remaining records have, get no node.
  EXPECT_EQ(Texts(view->GetRootItem()), (std::vector<std::string>{" [2]", " [1]", " [1]"}))
      << "read states 3, 5 and 7 with empty tags";
  EXPECT_FALSE(ChartColumnShown());
  mainFrame->UpdateCommands();
  EXPECT_FALSE(mainFrame->IsCommandEnabled(CommandIds::kAnalyzeSelectRecords)) << "only in the basic analysis";
  // Selecting an item that is already selected raises no change event, so the selection is cleared
  // first.
  view->Unselect();
  view->SelectItem(view->GetRootItem());
  EXPECT_EQ(ChartItems().size(), 3u) << "the chart is filled from the marks although hidden";

  // The marks have already hidden the chart column, so the check after tab 14 proves that the tab
  // itself brings it back, whatever the tree shows.
  mainFrame->OnSelectRibbonTab(11);
  EXPECT_FALSE(ChartColumnShown());
  mainFrame->OnSelectRibbonTab(14);
  EXPECT_TRUE(ChartColumnShown()) << "back on tab 14 the chart column shows again";
  EXPECT_EQ(Utf8(view->GetItemText(view->GetRootItem())), "自定义标记") << "the tree keeps its content";

  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAnalyzeClassLabels));
  EXPECT_EQ(Texts(view->GetRootItem()), (std::vector<std::string>{"综述 [2]", "方法 [1]"}));
  // Records 0 and 1 share this label through two links to one label row.
  view->SelectItem(Child(view->GetRootItem(), "综述 [2]"));
  EXPECT_EQ(Listed(Ids{ids[0], ids[1]}), (Ids{ids[0], ids[1]}));
  // Settings apply to the basic analysis; while the labels are shown the tree must stay at its two
  // nodes.
  ApplyLimit(0);
  EXPECT_EQ(Texts(view->GetRootItem()).size(), 2u) << "settings add no dimension nodes to the labels";
  EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAnalyzeBasic));
  EXPECT_EQ(Texts(view->GetRootItem()).size(), 6u);
}

// 导出 on the page writes the records the list shows behind the wait box,
// like the list's export, and says it is done.
TEST_F(AnalyzePageTest, ExportIsWrittenOffTheWindowThreadAndSaidDone) {
  InstallExportManage();
  const wxTreeItemId authors = Dimension("作者");
  view->Expand(authors);
  view->SelectItem(Child(authors, "Li [3]"));
  // Besides checking the selection, this waits until the list has loaded the three records, so the
  // export has something to write.
  ASSERT_EQ(Listed(Ids{ids[0], ids[1], ids[4]}), (Ids{ids[0], ids[1], ids[4]}));
  const std::string file = (home.Path() / "统计.ral").string();
  std::vector<std::string> said;
  {
    // Answers the closing message box while the export command is still running; without an answer
    // the command would not return. The block ends the handler and the scripted choice before the
    // results are checked.
    Folivex::Test::OnModal<CMessageBox> user([&](CMessageBox& box) {
      said.push_back(Utf8(box.FindWindow(CMessageBox::kTextId)->GetLabel()));
      box.EndModal(IDOK);
    });
    // Stands in for the user's choice in the export dialog and names the target file.
    const LibraryViewsTest::RalExportChoice choice(file);
    EXPECT_TRUE(mainFrame->ExecuteCommand(CommandIds::kAnalyzeExport));
  }
  EXPECT_EQ(said, std::vector<std::string>{"导出完成"});
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
}

// Back on the library page, the list's export is the library's own: the
// statistics tree, hidden now, took it over and titled it "导出统计结果中的题录".
TEST_F(AnalyzePageTest, BackInTheLibraryTheExportIsTheLibrarys) {
  InstallExportManage();
  // The program's own dialog, which a scripted choice of an earlier test replaced.
  CClassRegistry::Instance().RegisterCreatableClass<FolIO::ExportDialog>(CLSID_ExportDialog);
  EXPECT_EQ(mainFrame->OnSelectRibbonTab(RibbonLayout::kFirstTab), 0);
  // The change of page runs through the event loop; the command below must not be sent while the
  // statistics tree is still on the screen.
  ASSERT_TRUE(DispatchUntil([&] { return !view->IsShownOnScreen() && list->IsShownOnScreen(); }));
  std::vector<std::string> titles;
  Folivex::Test::OnModal<FolIO::ExportDlg> user([&](FolIO::ExportDlg& dialog) {
    titles.push_back(Utf8(dialog.GetTitle()));
    // Cancelled at once, as the test needs the title and no exported file.
    dialog.EndModal(wxID_CANCEL);
  });
  // Sent to the list's own window instead of through the frame, so that the list's handling of the
  // command is what gets tested.
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND, static_cast<WPARAM>(CommandIds::kExport));
  EXPECT_EQ(titles, std::vector<std::string>{"导出题录"});
}

TEST_F(AnalyzePageTest, LimitsOrderFilterAndRemovedValues) {
  // Takes the list's window number, so requests to show records are recorded and no real list has
  // to load.
  fakeList.emplace(WindowNumbers::LIReportWnd);
  const wxTreeItemId themes = Dimension("主题词");
  view->Expand(themes);
  // There are 25 themes with one record each, and the default settings show the first 20.
  EXPECT_EQ(Texts(themes).size(), 20u);
  ApplyLimit(1);
  EXPECT_EQ(Texts(themes).size(), 25u) << "the five missing appended";
  ApplyLimit(0);
  EXPECT_EQ(Texts(themes).size(), 20u);
  ApplyLimit(0, true, {"主题100"});
  // The freed place is not filled from the five themes beyond the limit, hence 19 and not 20.
  EXPECT_EQ(Texts(themes).size(), 19u) << "a filter word deletes its node";

  Analyze::AnalyzeSettings pinyin;
  pinyin.pinyinOrder = true;
  pinyin.displayChoice = 3;
  view->ApplySettings(pinyin);
  const wxTreeItemId keywords = Dimension("关键词");
  view->Expand(keywords);
  // Falling count would put the value with two records first; by pinyin "ai" comes before "zhong",
  // so it stands last. The two spellings of cancer remain separate values because counting
  // respects case.
  EXPECT_EQ(Texts(keywords), (std::vector<std::string>{"100%_pure [1]", "Cancer [1]", "cancer [1]", "癌症 [1]",
                                                       "肿瘤 [2]"}))
      << "Latin before ideographs, ideographs by pinyin";

  const wxTreeItemId years = Dimension("发表时间");
  view->Expand(years);
  view->SelectItem(years);
  // Records 0, 2 and 5 are from 2009. The message prints the first year found, to help when the
  // caption differs.
  ASSERT_TRUE(Child(years, "2009 [3]").IsOk()) << Texts(years).front();
  // ChartItems returns a copy, which this reference keeps alive. The iterators below must all come
  // from this one copy, not from a second call.
  const auto& items = ChartItems();
  const auto row = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.name == "2009"; });
  ASSERT_NE(row, items.end());
  chart->GetReport()->UnselectAll();
  // Turns the position among the items into the report's row, which works because both have the
  // same order.
  chart->GetReport()->Select(
      static_cast<CAnalyzeRecord*>(chart->GetReport()->GetModel())->GetItem(static_cast<unsigned>(row - items.begin())));
  chart->OnRemoveAnalyze();
  EXPECT_FALSE(Child(years, "2009 [3]").IsOk()) << "removed from the chart and the tree";
  // Opening the node again counts its values anew, so a removal that merely deleted the node would
  // show up here.
  view->Collapse(years);
  view->Expand(years);
  EXPECT_FALSE(Child(years, "2009 [3]").IsOk()) << "kept out when counted again";
  view->AnalyzeFolder(nullptr);
  EXPECT_EQ(Utf8(view->GetItemText(view->GetRootItem())), "全部记录");
  // The dimension is looked up again by caption, since the new analysis rebuilds the tree and the
  // item ids held above belong to the old one.
  view->Expand(Dimension("发表时间"));
  EXPECT_TRUE(Child(Dimension("发表时间"), "2009 [3]").IsOk()) << "a new basic analysis brings it back";
}

TEST_F(AnalyzePageTest, ChartPictureBarsAndDoubleClick) {
  fakeList.emplace(WindowNumbers::LIReportWnd);
  view->SelectItem(Dimension("作者"));
  // Bars of a full, a quarter and an eighth column.
  chart->GetModel().ReplaceItems({{"a", 40}, {"b", 10}, {"c", 5}});
  chart->RefreshChart();
  std::vector<int> widths;
  // The largest count fills the column of 160 pixels and the others scale to it: 10 of 40 gives
  // 160 * 10 / 40 = 40, and 5 of 40 gives 20.
  for (const int count : {40, 10, 5}) {
    chart->GetBar()->SetValue(count);
    widths.push_back(chart->GetBar()->BarRect(wxRect(0, 0, 160, 19)).width);
  }
  EXPECT_EQ(widths, (std::vector<int>{160, 40, 20}));

  std::vector<Analyze::ChartItem> many;
  // More rows than the picture takes: it stops at 200, and with the header row that makes 201 * 19
  // = 3819 pixels.
  for (int i = 0; i < 250; ++i) many.push_back({"值" + std::to_string(i), i + 1});
  chart->GetModel().ReplaceItems(many);
  chart->RefreshChart();
  const auto path = home.Path() / "chart.bmp";
  ASSERT_TRUE(chart->SavePicture(path));
  std::ifstream in(path, std::ios::binary);
  // A BMP starts with a 14-byte file header and a 40-byte info header, 54 bytes together.
  std::vector<unsigned char> header(54);
  in.read(reinterpret_cast<char*>(header.data()), 54);
  // Reads a little-endian number, highest byte first. The height at offset 22 is stored as 235,
  // 14, 0, 0, which gives 14 * 256 + 235 = 3819. Offset 28 holds the bits per pixel.
  const auto at = [&](int offset, int bytes) {
    long value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value * 256 + header[static_cast<std::size_t>(offset + i)];
    return value;
  };
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(at(22, 4), 3819) << "200 rows and the header, 19 pixels each";
  EXPECT_EQ(at(28, 2), 24);
  wxImage image;
  ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_BMP));
  EXPECT_EQ(image.GetHeight(), 3819);
  // The pixel in column 1 of row 2, three bytes each for red, green and blue. It lies near the top
  // left corner, within the header's 19 rows.
  const unsigned char* header0 = image.GetData() + 3 * (2 * image.GetWidth() + 1);
  EXPECT_EQ((std::vector<int>{header0[0], header0[1], header0[2]}), (std::vector<int>{236, 233, 216}))
      << "the header's fill";

  // A name at the length limit leaves no room for the copy written beside
  // it: the save fails before the picture is touched.
  const std::string before = "kept";
  // 251 letters and the four of ".bmp" make 255, the usual limit for a file name on Linux, so a
  // longer name beside it cannot be created.
  const std::string name = std::string(251, 'k') + ".bmp";
  home.WriteFile(name, before);
  EXPECT_FALSE(chart->SavePicture(home.Path() / name)) << "an unwritable picture is reported";
  std::ifstream kept(home.Path() / name);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), before) << "and truncates nothing";

  // A double click on an author with an apostrophe opens their records.
  chart->ShowRecords(view->GetShownRecords(), 16);
  const auto& items = chart->GetModel().Items();
  const auto row = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.name == "O'Brien"; });
  ASSERT_NE(row, items.end());
  chart->OnRowDblClick(static_cast<int>(row - items.begin()));
  EXPECT_EQ(Listed(Ids{ids[3]}), (Ids{ids[3]}));
}

TEST_F(AnalyzePageTest, SettingsDialogRoundTrip) {
  const auto file = home.Path() / "userconfig.xml";
  struct Case {
    const char* number;
    int checked;  // -1: none
  } cases[] = {{"3", 3}, {"7", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Written anew for each case, so the words added in the first do not pile up in the second.
    home.WriteFile("userconfig.xml", std::string("<userconfig><SETUP><ANALYZE INCLUDE_CHILD_FOLDER=\"TRUE\" "
                                                 "DISPLAYNUM=\"") +
                                         c.number + "\" USEFILTER=\"TRUE\"><FILTER_VACABULARY>Cancer"
                                                    "</FILTER_VACABULARY></ANALYZE></SETUP></userconfig>");
    // The dialog is used without being shown: its pages are filled on construction, and the test
    // calls their methods directly.
    CAnalyzeSetDlg dialog(mainFrame);
    ASSERT_NE(dialog.GetBasePage(), nullptr);
    EXPECT_EQ(dialog.GetTabs()->GetPageCount(), 2u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.GetBasePage()->GetDisplayButton(i)->GetValue(), i == c.checked);
    EXPECT_TRUE(dialog.GetBasePage()->GetIncludeBox()->GetValue());
    // The comparison ignores case, so "cANCER" meets the stored "Cancer". An empty word draws no
    // objection and is kept like the others.
    EXPECT_EQ(CNewFilterDlg::CheckWord(dialog.GetFilterPage()->GetWords(), "cANCER"), "列表中已存在该过滤词");
    EXPECT_EQ(CNewFilterDlg::CheckWord(dialog.GetFilterPage()->GetWords(), ""), "");
    dialog.GetFilterPage()->AppendWord("");
    dialog.GetFilterPage()->AppendWord("2009");
    dialog.GetFilterPage()->GetFindText()->SetValue("20");
    dialog.GetFilterPage()->OnFind();
    // The words are now "Cancer", an empty one and "2009". The search for "20" finds part of a
    // word, at index 2.
    EXPECT_EQ(dialog.GetFilterPage()->GetList()->GetSelection(), 2);
    ASSERT_TRUE(dialog.SaveSettings());
    Analyze::AnalyzeSettingsFile saved;
    ASSERT_TRUE(saved.Load(file));
    EXPECT_EQ(saved.Read().displayNumber, std::stoi(c.number)) << "no button chosen keeps the number";
    EXPECT_EQ(saved.Read().words, (std::vector<std::string>{"Cancer", "", "2009"}));
    // The file keeps the words as typed, while the tree holds them in lower case for comparing.
    EXPECT_EQ(view->GetFilterWords(), (std::vector<std::string>{"cancer", "", "2009"})) << "applied at once";
  }
  {
    // Destroyed without SaveSettings, which is what cancelling amounts to; the added word must not
    // reach the file.
    CAnalyzeSetDlg cancelled(mainFrame);
    cancelled.GetFilterPage()->AppendWord("不保存");
  }
  Analyze::AnalyzeSettingsFile unchanged;
  ASSERT_TRUE(unchanged.Load(file));
  // The three words saved by the last case are still there.
  EXPECT_EQ(unchanged.Read().words.size(), 3u) << "Cancel leaves the file";

  // With no file at all the dialog has to start from defaults: sub-folders included and the first
  // display button chosen.
  std::filesystem::remove(file);
  CAnalyzeSetDlg created(mainFrame);
  ASSERT_NE(created.GetBasePage(), nullptr) << "made when missing";
  EXPECT_TRUE(created.GetBasePage()->GetIncludeBox()->GetValue());
  EXPECT_TRUE(created.GetBasePage()->GetDisplayButton(0)->GetValue());
}

}  // namespace
