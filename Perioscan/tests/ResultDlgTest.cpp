// The result list over the fake site and the real engine: the count, paging
// through every announced page, the detail box, ticking pages, importing
// into the target folder and choosing that folder.

#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Perioscan/PerioscanResultDlg.h"
#include "Perioscan/ResultListPaintManager.h"
#include "Perioscan/tests/WindowFixture.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/EventWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace Perioscan::Test {

// Drives the result list as a user would, through child windows looked up by name, and checks both
// what the widgets show and what the search object holds. SearchWithResults gives a search whose
// list is already filled. Page jumps go through GoTo, ticks are read back with Chosen, and imports
// are checked by the titles found in the target folder. Each test calls Destroy on its search as
// its last step.
class ResultDlgTest : public WindowFixture {
protected:
    // Looked up anew on each call, so no test keeps a list pointer from an earlier search.
    wxListCtrl* List() const { return Named<wxListCtrl>("8002"); }
    // The serial sits in the row's item data and counts through the whole result, not within the
    // page: with ten rows a page, the first row of page 14 carries 131.
    std::vector<int> Serials() const
    {
        std::vector<int> serials;
        for (long row = 0; row < List()->GetItemCount(); ++row)
            serials.push_back(static_cast<int>(List()->GetItemData(row)));
        return serials;
    }
    // ChangeValue sets the text without raising a text event, so the jump comes from the click
    // alone. The wait looks for a row of whatever page, so it relies on a real jump having emptied
    // the list first; when the page is refused, the old rows end the wait at once.
    void GoTo(const char* page)
    {
        Named<wxTextCtrl>("1004")->ChangeValue(page);
        Click(Named<wxWindow>("8023"));
        PumpUntil([&] { return List()->GetItemCount() > 0; });
    }
    // Reads the ticks from the search's own page entries instead of the check boxes, so a page
    // that is not listed at the moment can be checked too.
    std::vector<int> Chosen(PerioscanSearch& search, int page) const
    {
        std::vector<int> chosen;
        for (const RecordMapEntry& entry : search.PageEntries(page))
            if (entry.chosen)
                chosen.push_back(entry.serial);
        return chosen;
    }
    std::string FolderName(std::int32_t id) const
    {
        std::string name;
        Folder(id)->GetName(&name);
        return name;
    }
};

// 137 records at ten a page make 14 pages, the last with the seven records 131 to 137.
TEST_F(ResultDlgTest, EveryAnnouncedPageCanBeReachedFromThePageBox)
{
    const CComPtr<PerioscanSearch> search = SearchWithResults(137);
    EXPECT_EQ(Named<wxStaticText>("8026")->GetLabel().utf8_string(), "检索结果：共137条，14页");
    EXPECT_EQ(Named<wxTextCtrl>("1004")->GetValue(), "1");
    EXPECT_EQ(Serials(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(List()->GetItemText(0, 2).utf8_string(), "标题1");
    EXPECT_EQ(List()->GetItemText(0, 3).utf8_string(), "张三");

    // A number past the end is brought down to the last page: 20 becomes 14, in the box as well as
    // in the list.
    GoTo("20");
    EXPECT_EQ(Named<wxTextCtrl>("1004")->GetValue(), "14");
    EXPECT_EQ(Serials(), (std::vector<int>{131, 132, 133, 134, 135, 136, 137}));
    EXPECT_EQ(search->CurrentPage(), 14);
    // On the last page this button has nowhere to go, so the box keeps 14; the click on 8024 below
    // then steps back to 13.
    Click(Named<wxWindow>("8025"));
    EXPECT_EQ(Named<wxTextCtrl>("1004")->GetValue(), "14");
    Click(Named<wxWindow>("8024"));
    PumpUntil([&] { return List()->GetItemCount() > 0; });
    EXPECT_EQ(search->CurrentPage(), 13);
    // Page 0 does not exist, and unlike 20 it is not moved to the nearest page: the search stays
    // on 13.
    GoTo("0");
    EXPECT_EQ(search->CurrentPage(), 13);
    // The condition holds at once; the call is there to let pending events be handled before the
    // host's messages are compared. Three pairs are expected, for page 1, the jump to 14 and the
    // step to 13. The click on the last page and the request for page 0 add none.
    PumpUntil([] { return true; });
    // Busy from the search and for each page asked, idle for each page
    // listed.
    EXPECT_EQ(HostMessages(WM_PLUGIN_BUSY), (std::vector<LPARAM>{10, 0, 10, 0, 10, 0}));
    search->Destroy();
}

TEST_F(ResultDlgTest, SerialsOfFourDigitsPagesAndCaptionsAreShownWhole)
{
    // 1237 records need 124 pages, and the last one ends with serial 1237, the widest number that
    // the column and the page box have to show here.
    const CComPtr<PerioscanSearch> search = SearchWithResults(1237);
    GoTo("124");
    // An assertion, because the widths measured below mean nothing unless the four-digit serials
    // are really listed.
    ASSERT_EQ(Serials().back(), 1237);
    // The column must be more than 8 pixels wider than its text, so a width that just matches the
    // digits fails as well.
    EXPECT_GT(List()->GetColumnWidth(1), List()->GetTextExtent("1237").x + 8);
    for (int column = 0; column < List()->GetColumnCount(); ++column) {
        wxListItem caption;
        // GetColumn fills in just the parts the mask names; without the text bit the caption would
        // come back empty and any width would pass.
        caption.SetMask(wxLIST_MASK_TEXT);
        List()->GetColumn(column, caption);
        EXPECT_GT(List()->GetColumnWidth(column), List()->GetTextExtent(caption.GetText()).x + 8) << caption.GetText();
    }
    auto* box = Named<wxTextCtrl>("1004");
    // The width of the digits alone is not enough: GetSizeFromTextSize adds what the control
    // itself needs around its text, and the box must be at least that wide.
    EXPECT_GE(box->GetSize().x, box->GetSizeFromTextSize(box->GetTextExtent("1237").x).x);
    search->Destroy();
}

TEST_F(ResultDlgTest, AClickedRowShowsItsFieldsUnderTheirCaptions)
{
    const CComPtr<PerioscanSearch> search = SearchWithResults(25);
    // Rows count from 0, so item 1 is the second record, and the detail box must show 标题2 rather
    // than the first title.
    List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PumpUntil([] { return true; });
    const std::string detail = Named<wxTextCtrl>("1005")->GetValue().utf8_string();
    // The captions of the journal-article type; the type reads as 期刊.
    EXPECT_EQ(detail, "【文献类型】期刊\n【标题】标题2\n【作者】张三\n【期刊】中华医学杂志\n");
    search->Destroy();
}

TEST_F(ResultDlgTest, TickingThisPageLeavesTheTicksOfOtherPages)
{
    const CComPtr<PerioscanSearch> search = SearchWithResults(25);
    // CheckItem raises the list's check event as a user's click would, and that event has to carry
    // the tick into the search's entries, where Chosen looks.
    List()->CheckItem(0, true);
    List()->CheckItem(1, true);
    PumpUntil([] { return true; });
    EXPECT_EQ(Chosen(*search, 1), (std::vector<int>{1, 2}));
    GoTo("3");
    // Page 3 of 25 records holds just 21 to 25. Ticking the whole page must add these five and
    // leave 1 and 2 of page 1 alone, and unticking it must take away the same five.
    Toggle(Named<wxWindow>("8021"), true);
    EXPECT_EQ(Chosen(*search, 3), (std::vector<int>{21, 22, 23, 24, 25}));
    EXPECT_EQ(Chosen(*search, 1), (std::vector<int>{1, 2}));
    Toggle(Named<wxWindow>("8021"), false);
    EXPECT_TRUE(Chosen(*search, 3).empty());
    EXPECT_EQ(Chosen(*search, 1), (std::vector<int>{1, 2}));
    // Back on page 1 its ticks are shown as left.
    GoTo("1");
    // The third row is checked as well: it was never ticked, so a list that simply ticked the
    // whole page would fail here.
    EXPECT_TRUE(List()->IsItemChecked(0) && List()->IsItemChecked(1) && !List()->IsItemChecked(2));
    search->Destroy();
}

TEST_F(ResultDlgTest, ImportedRowsTurnYellowAndAnImportWithoutTicksIsRefused)
{
    // The folder of the last import is the target of the next.
    const std::int32_t target = AddFolder(2, "上次结果");
    // Stored before the search is made, because the form's folder box is expected to show this
    // folder with no further action.
    db->SetNamedValue(kResultFolderKey, std::to_string(target));
    const CComPtr<PerioscanSearch> search = SearchWithResults(25);
    // Searches within the text, since the box may show more than the bare folder name.
    EXPECT_NE(Named<wxTextCtrl>("15058")->GetValue().utf8_string().find("上次结果"), std::string::npos);
    // Nothing is ticked yet, so the import button must answer with a message, given here as
    // caption, bar and text.
    EXPECT_EQ(MessagesDuring([&] { Click(Named<wxWindow>("8015")); }),
              std::vector<std::string>{"选择|请选择要导入的题录"});

    // Rows 0 and 2 are ticked and row 1 between them is not, which shows that import and colour
    // follow the ticks and not a range.
    List()->CheckItem(0, true);
    List()->CheckItem(2, true);
    Click(Named<wxWindow>("8015"));
    PumpUntil([] { return true; });
    EXPECT_EQ(Titles(target), (std::vector<std::string>{"标题1", "标题3"}));
    // One notice for the import as a whole, not one for each of the two records.
    EXPECT_EQ(HostMessages(WM_PLUGIN_IMPORTED).size(), 1u);
    const wxColour yellow(255, 255, 192);
    EXPECT_EQ(List()->GetItemBackgroundColour(0), yellow);
    EXPECT_NE(List()->GetItemBackgroundColour(1), yellow);
    EXPECT_EQ(List()->GetItemBackgroundColour(2), yellow);
    // The import takes the tick away, so a second click would not import the same row again.
    EXPECT_FALSE(List()->IsItemChecked(0));
    // Listed again, the imported rows are still yellow.
    GoTo("2");
    // Going to page 2 and back makes the list fill its rows afresh, so the colour has to come from
    // what the search remembers about each record.
    GoTo("1");
    EXPECT_EQ(List()->GetItemBackgroundColour(0), yellow);
    EXPECT_EQ(List()->GetItemBackgroundColour(2), yellow);
    search->Destroy();
}

TEST_F(ResultDlgTest, AllPagesImportedFromTheLastPageAndTheNoticeCountsThem)
{
    const std::int32_t target = AddFolder(2, "全部结果");
    db->SetNamedValue(kResultFolderKey, std::to_string(target));
    const CComPtr<PerioscanSearch> search = SearchWithResults(25);
    CComPtr<IUnknown> held;
    search->get_Setting(&held);
    // The search hands out its setting as a bare IUnknown; the task interface has to be queried
    // from it before the count can be read.
    const CComQIPtr<IPluginTask> task(held.Get());
    ASSERT_TRUE(task);
    // The page's notice reads the task's count when the message arrives.
    std::vector<std::int32_t> noticed;
    // The count is read inside the message handler because the host's page does so too: it must be
    // right when the notice arrives, not some time later. Starting from -1 keeps an untouched
    // value from passing for a count.
    host->onMessage = [&](UINT message) {
        std::int32_t count = -1;
        if (message == WM_PLUGIN_IMPORTED && SUCCEEDED(task->GetImportedCount(&count)))
            noticed.push_back(count);
    };
    // Page 2 is not read yet: the import walks to it and back to page 3.
    GoTo("3");
    // Marks the whole result for import, including the page that has not been fetched.
    Toggle(Named<wxWindow>("8022"), true);
    Click(Named<wxWindow>("8015"));
    // The pages are fetched while events are pumped, so the import can still be running when the
    // click returns; the notice marks its end.
    ASSERT_TRUE(PumpUntil([&] { return !noticed.empty(); })) << "no notice after the import";
    // Comparing the whole list also proves that a walk over three pages sends one notice with the
    // total, not one per page.
    EXPECT_EQ(noticed, std::vector<std::int32_t>{25});
    EXPECT_EQ(Titles(target).size(), 25u);
    // The walk is over: a page jump lists the page asked for.
    GoTo("1");
    EXPECT_EQ(search->CurrentPage(), 1);
    EXPECT_EQ(Serials().front(), 1);
    // The handler refers to local variables of this test, so it must be removed before they go out
    // of scope.
    host->onMessage = nullptr;
    search->Destroy();
}

TEST_F(ResultDlgTest, TheFolderButtonOpensAtTheRememberedOrThePagesFolder)
{
    const std::int32_t pageFolder = AddFolder(2, "页面文件夹");
    const std::int32_t remembered = AddFolder(2, "记住的文件夹");
    const CComPtr<PerioscanSearch> search = SearchWithResults(5);
    // What the page answers when asked for its folder, and the folder the chooser must then open
    // at. The answers 0, 1, 5 and 99 lead to folder 2; the folder made above is taken as it is.
    const struct {
        LRESULT answer;
        std::int32_t preselected;
    } cases[] = {{0, 2}, {1, 2}, {5, 2}, {99, 2}, {pageFolder, pageFolder}};
    for (const auto& row : cases) {
        host->folderAnswer = row.answer;
        std::string shown;
        // The hook has to be in place before the chooser opens, because the modal dialog holds the
        // calling code until it ends. It notes the selected folder and cancels, so no round leaves
        // a choice behind for the next.
        Folivex::Test::OnModal<wxDialog> look([&](wxDialog& chooser) {
            auto* tree = Folivex::Test::FindDescendant<wxTreeCtrl>(&chooser);
            if (tree && tree->GetSelection().IsOk())
                shown = tree->GetItemText(tree->GetSelection()).utf8_string();
            chooser.EndModal(wxID_CANCEL);
        });
        Named<CPerioscanResultDlg>("CPerioscanResultDlg")->ChooseFolderForImport();
        EXPECT_EQ(shown, FolderName(row.preselected)) << "the page answered " << row.answer;
    }
    std::string before;
    db->GetNamedValue(kPluginFolderKey, &before);
    // Five cancelled choosers must not have written the key.
    EXPECT_EQ(before, "");

    // The user picks a folder: both keys remember it and the box shows it.
    Folivex::Test::OnModal<wxDialog> pick([&](wxDialog& chooser) { Folivex::Test::PickChooserFolder(chooser, "记住的文件夹"); });
    // The host still answers with the page's folder from the last round, so the chooser opens
    // there. Finding the other folder under both keys proves that the user's pick was stored and
    // not the preselection.
    Click(Named<wxWindow>("15059"));
    std::string plugin;
    std::string result;
    db->GetNamedValue(kPluginFolderKey, &plugin);
    db->GetNamedValue(kResultFolderKey, &result);
    EXPECT_EQ(plugin, std::to_string(remembered));
    EXPECT_EQ(result, std::to_string(remembered));
    EXPECT_NE(Named<wxTextCtrl>("15058")->GetValue().utf8_string().find("记住的文件夹"), std::string::npos);
    search->Destroy();
}

TEST_F(ResultDlgTest, AFolderThatCannotBeRememberedIsToldAndStillImportedInto)
{
    const std::int32_t chosen = AddFolder(2, "新文件夹");
    const CComPtr<PerioscanSearch> search = SearchWithResults(5);
    // The second of the two keys cannot be written.
    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    const SqlConnection sql(connection.Get());
    // One trigger for each way a key can be written, since the row may be new or already there.
    // The WHEN clause limits the failure to this one key, so the plug-in's own key is still
    // stored.
    for (const char* when : {"INSERT", "UPDATE"})
        sql.Execute(std::string("CREATE TRIGGER planted_") + when + " BEFORE " + when +
                    " ON Sysinfo WHEN NEW.SID = 'IMPORTPATH_PERIOSCANOL' BEGIN SELECT RAISE(ABORT, 'planted'); END");
    std::vector<std::string> shown;
    // Two dialogs come up in turn and share this hook. The message box is tested for first because
    // it is a wxDialog too; whatever else appears is taken for the chooser.
    Folivex::Test::OnModal<wxDialog> user([&](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxGenericMessageDialog*>(&dialog)) {
            shown.push_back(box->GetMessage().utf8_string());
            box->EndModal(wxID_OK);
        } else {
            Folivex::Test::PickChooserFolder(dialog, "新文件夹");
        }
    });
    Click(Named<wxWindow>("15059"));
    // Exactly one message for the failed key; as an assertion it also guards the access to the
    // first element below.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("目标文件夹无法保存"), std::string::npos) << shown[0];
    std::string plugin;
    db->GetNamedValue(kPluginFolderKey, &plugin);
    // The key that could be written keeps the choice although the other one failed.
    EXPECT_EQ(plugin, std::to_string(chosen));
    // The records go to the folder the user chose.
    List()->CheckItem(0, true);
    Click(Named<wxWindow>("8015"));
    EXPECT_EQ(Titles(chosen), std::vector<std::string>{"标题1"});
    search->Destroy();
}

TEST_F(ResultDlgTest, TheReducedListHasNoTicksImportOrFolder)
{
    site->total = 12;
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = WindowSearch(task.Get());
    HWND window;
    // The second flag asks for the reduced list. Its extra controls are still created and merely
    // hidden, which is why the loop below can find them by name.
    ASSERT_EQ(search->CreateResultWindow(host->Handle(), VARIANT_FALSE, VARIANT_TRUE, &window), S_OK);
    for (const char* hidden : {"8021", "8015", "5024", "15058", "15059", "5025"})
        EXPECT_FALSE(Named<wxWindow>(hidden)->IsShown()) << hidden;
    EXPECT_EQ(List()->GetColumnCount(), 5);
    // The limit of 15 lies above the 12 records found, so it cuts nothing and page 2 still lists
    // 11 and 12.
    search->SetRecordLimit(15);
    search->Search();
    PumpUntil([&] { return List()->GetItemCount() > 0; });
    GoTo("2");
    EXPECT_EQ(Serials(), (std::vector<int>{11, 12}));
    search->Destroy();
}

// A site that keeps silent: the list says at once that the search is under
// way, and once the driver gives up, that it failed and why.
TEST_F(ResultDlgTest, ASilentSiteShowsTheSearchUnderWayAndThenWhyItFailed)
{
    site->silent = true;
    const CComPtr<IPluginTask> task = SearchTask();
    const CComPtr<PerioscanSearch> search = WindowSearch(task.Get());
    HWND window;
    ASSERT_EQ(search->CreateResultWindow(host->Handle(), VARIANT_FALSE, VARIANT_FALSE, &window), S_OK);
    auto* count = Named<wxStaticText>("8026");
    auto* detail = Named<wxTextCtrl>("1005");
    ASSERT_TRUE(count && detail);
    // The call succeeds although the site never answers: the outcome comes later, through the
    // driver's callbacks.
    ASSERT_EQ(search->Search(), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return count->IsShownOnScreen(); }));
    EXPECT_EQ(count->GetLabel().utf8_string(), "检索结果：正在检索，请稍候……");
    // This text is longer than a plain count, so the label must be at least as wide as its best
    // size for it.
    EXPECT_GE(count->GetSize().x, count->GetBestSize().x) << "the label is cut";
    EXPECT_TRUE(PumpUntil([&] { return !HostMessages(WM_PLUGIN_BUSY).empty(); }));
    EXPECT_EQ(HostMessages(WM_PLUGIN_BUSY), std::vector<LPARAM>{10});

    // The driver's page deadline passed, as the driver words it.
    const std::string why = "对不起，从期刊网站“127.0.0.1:9”下载失败：网站的网页在规定的时间内没有打开。请重试。";
    // The failure is handed in directly, so the test does not have to sit through the driver's
    // deadline.
    search->OnDriverFailed(why);
    EXPECT_EQ(count->GetLabel().utf8_string(), "检索结果：检索失败");
    EXPECT_EQ(detail->GetValue().utf8_string(), why);
    EXPECT_TRUE(PumpUntil([&] { return HostMessages(WM_PLUGIN_BUSY).size() == 2; }));
    // The busy state ends with -1 here, where a page that was listed ends it with 0.
    EXPECT_EQ(HostMessages(WM_PLUGIN_BUSY), (std::vector<LPARAM>{10, -1}));
    search->Destroy();
}

TEST_F(ResultDlgTest, ScreenshotOfTheResultsUnderAWindowManager)
{
    Folivex::Test::WindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << manager.Error();
    const CComPtr<PerioscanSearch> search = SearchWithResults(25);
    // Sets up three kinds of row to compare: row 0 imported, row 1 ticked and selected, row 2 left
    // plain.
    List()->CheckItem(0, true);
    Click(Named<wxWindow>("8015"));
    List()->CheckItem(1, true);
    List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // What the list shows: the imported row in the note's light yellow, the
    // selected row in a colour of its own, and each row's text.
    wxListCtrl* list = List();
    const auto row = [&](long item) {
        wxRect rect;
        EXPECT_TRUE(list->GetItemRect(item, rect));
        // The row's colour fills its columns only.
        int columns = 0;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            columns += list->GetColumnWidth(column);
        rect.width = std::min(rect.width, columns);
        // The screenshot covers the whole control with its border, while GetItemRect counts from
        // the client area. Going through screen coordinates turns the row's place into an offset
        // within the image.
        rect.SetPosition(list->ClientToScreen(rect.GetPosition()) - list->GetScreenPosition());
        return rect.Intersect(wxRect(list->GetSize()));
    };
    wxImage shown;
    const auto background = [&](long item) { return Folivex::Test::MostCommonColour(shown, row(item)); };
    // Adds up the differences of the three channels. Against (255, 255, 192), the colour (250,
    // 250, 200) is 5 + 5 + 8 = 18 away and counts as the same, while white is 63 away and does
    // not.
    const auto near = [](const wxColour& a, const wxColour& b) {
        return a.IsOk() && std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
                               std::abs(a.Blue() - b.Blue()) < 30;
    };
    const wxColour imported = CResultListPaintManager::ImportedColour();
    // Takes a new picture on each call, because the display may lag behind the list. The
    // background lambda and the text check at the end read the picture taken last.
    const auto drawn = [&] {
        shown = ShownOnScreen(list->GetScreenRect());
        return near(background(0), imported) && !near(background(1), background(2)) &&
               !near(background(1), imported);
    };
    EXPECT_TRUE(Folivex::Test::WaitFor(drawn, "the imported and the selected row in their colours", [&] {
        return "rows 0, 1, 2 in " + background(0).GetAsString().utf8_string() + ", " +
               background(1).GetAsString().utf8_string() + ", " + background(2).GetAsString().utf8_string();
    }));
    for (long item : {0L, 1L, 2L})
        EXPECT_GT(Folivex::Test::InkPixels(shown, row(item)), 20) << "no text drawn in row " << item;
    EXPECT_TRUE(SaveScreenshot("perioscan-results.png"));
    search->Destroy();
}

} // namespace Perioscan::Test
