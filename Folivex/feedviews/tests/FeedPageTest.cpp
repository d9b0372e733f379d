/*
 * Drives the feed page in a real wxWidgets frame, with tree, list, tabs, dialogs and feed engine
 * together and feeds from a local web server. The fixture puts a fresh database into a temporary
 * folder; OpenFrame opens the engine before it builds the windows, and CloseFrame waits for their
 * deletion, so a test can open the page again as after a restart. Fetching, loading and layout
 * finish later, so tests act first and then run the event loop until the expected state shows.
 * Helpers write a tree or an OPML document as indented lines, so that a whole structure is
 * compared at once.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/feedviews/ImportRssDlg.h"
#include "Folivex/feedviews/NewChannelDlg.h"
#include "Folivex/feedviews/RssChannelAttribDlg.h"
#include "Folivex/feedviews/RssFolderView.h"
#include "Folivex/feedviews/RssFrameWnd.h"
#include "Folivex/feedviews/RssList.h"
#include "Folivex/feedviews/RssMainWnd.h"
#include "Folivex/feedviews/RssMainWndLayout.h"
#include "Folivex/feedviews/RssOpmlExport.h"
#include "Folivex/feedviews/RssView.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ContainView.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Profile.h"
#include "rss/OPML.h"
#include "rss/RssManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowScreenshot.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Folivex::Test::BuildProgramFolder;
using Folivex::Test::CorpusFolder;
using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::SaveWindowScreenshot;
using Folivex::Test::TempProgramFolder;

using Folivex::Test::ReadBytes;

// Runs the event loop until `done` or the wait's deadline; whether it came.
template<class F>
bool WaitFor(F&& done)
{
    return Folivex::Test::DispatchUntil(done);
}

std::string Label(wxTreeCtrl* tree, wxTreeItemId item)
{
    return tree->GetItemText(item).utf8_string();
}

class FeedPageTest : public ::testing::Test {
protected:
    // Prepares files, server and settings but opens no window; each test calls OpenFrame itself
    // once it starts.
    FeedPageTest()
    {
        for (const char* file : {"Config.xml", "Xslt"})
            folder_.CopyFromBuild(file);
        fs::create_directories(folder_.Path() / "DB");
        // The template is copied to the name that OpenFrame opens, so each test starts from the
        // template's contents and never sees another test's channels.
        fs::copy_file(BuildProgramFolder() / "NewRssTab.fvr", folder_.Path() / "DB" / "RssTab.fvr");
        // CRssOpmlExport::Save creates its document through this class id, so the class must be
        // registered before an export runs.
        CClassRegistry::Instance().RegisterCreatableClass<COPML>(RssLib::CLSID_OPML);
        server_.Get("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
            // The file is read on each request. Its ten items are the ten in "Rubenerd(10/10)"
            // further down.
            response.set_content(ReadBytes(CorpusFolder() / "feeds" / "rsparser_rubenerd.rss"), "application/rss+xml");
        });
        server_.Get("/atom.xml", [](const httplib::Request&, httplib::Response& response) {
            // An Atom document without entries, which the feed engine refuses; the test of the
            // refusal text depends on that.
            response.set_content("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title></feed>",
                                 "application/atom+xml");
        });
        server_.Get("/page.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>网页</title></head><body>网页</body></html>",
                                 "text/html; charset=utf-8");
        });
        server_.Start();
        // The program's own pages have addresses that begin with "folivex:", so the scheme is
        // registered before the first view is made.
        filter_.Register("folivex");
        SetXsltFolder(folder_.Path() / "Xslt");
        GetOperateConfig().Load(folder_.Path() / "Config.xml");
    }

    ~FeedPageTest() override
    {
        // The windows go first, because the tree holds objects of the feed engine; then the global
        // reference is dropped, and the engine itself after it. A test that has already closed its
        // frame passes through CloseFrame without effect.
        CloseFrame();
        GetSysManager()->m_pRssManager = nullptr;
        manager_ = nullptr;
        server_.Stop();
    }

    // The feed page as the main window lays it out: the tree on the left,
    // the splitter with the list and the frame on the right.
    void OpenFrame()
    {
        manager_ = MakeComObject<CRssManager>();
        ASSERT_EQ(manager_->Open((folder_.Path() / "DB" / "RssTab.fvr").string()), S_OK);
        // Set before the windows are built, so that code which reaches the engine through the
        // system manager finds it from the start.
        GetSysManager()->m_pRssManager = static_cast<IRssManager*>(manager_.Get());
        frame_ = new wxFrame(nullptr, wxID_ANY, "Folivex", wxDefaultPosition, wxSize(1100, 720));
        auto* split = new wxSplitterWindow(frame_);
        tree_ = new CRssFolderView(split, 1054, CComPtr<IRssManager>(manager_.Get()), Profile());
        auto* right = new wxPanel(split);
        auto* page = page_ = new CRssMainWnd();
        // The panes are made in a second step, because the constructor takes no parent and the
        // splitter window needs one.
        page->CreatePanes(right);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        right->SetSizer(sizer);
        split->SplitVertically(tree_, right, 260);
        // The upper pane is a container whose child is the list, while the lower pane is the feed
        // frame itself. RssView takes the same way from its frame to the list.
        list_ = dynamic_cast<CRssList*>(dynamic_cast<CContainView*>(page->GetPane(0))->GetChild());
        feedFrame_ = dynamic_cast<CRssFrameWnd*>(page->GetPane(1));
        frame_->Show();
        tree_->Show();
        // No main window runs here to announce the page, so the message that activates it is sent
        // by hand.
        SendMessage(Platform::MessageWindow::FromWindow(tree_), WM_ACTIVATE_PAGE, 1, 0);
        wxYield();
    }

    void CloseFrame()
    {
        // The destructor calls this too, so it has to do nothing when the frame is closed already
        // or was never opened.
        if (!frame_)
            return;
        // Deleted, its tree's feed objects let go, before the next frame opens.
        const wxWeakRef<wxFrame> gone(frame_);
        // Destroy only queues a top-level window; wxWidgets deletes it in idle time, and the weak
        // reference turns null at that moment.
        frame_->Destroy();
        frame_ = nullptr;
        tree_ = nullptr;
        EXPECT_TRUE(Folivex::Test::WaitFor(
            [&] {
                // Idle handling is asked for on each poll, since without new events the queued
                // deletion might not get its turn.
                wxTheApp->ProcessIdle();
                return !gone;
            },
            "the frame's deletion"));
    }

    // The tree keeps its settings under test names of its own, apart from those that the program
    // uses.
    Platform::Profile Profile() const { return Platform::Profile("FolivexTest", "FeedPage"); }

    // Members are destroyed in reverse order, so the folder, declared first, is removed last, when
    // the server and the other members that may use its files are gone.
    TempProgramFolder folder_;
    LoopbackHttpServer server_;
    CWebProtocolFilter filter_;
    CComPtr<CRssManager> manager_;
    wxFrame* frame_ = nullptr;
    CRssFolderView* tree_ = nullptr;
    CRssList* list_ = nullptr;
    CRssFrameWnd* feedFrame_ = nullptr;
    CRssMainWnd* page_ = nullptr;
};

TEST_F(FeedPageTest, AChannelIsFetchedReadImportedAndComesBackAfterARestart)
{
    OpenFrame();
    const wxTreeItemId root = tree_->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ(Label(tree_, root), "RSS");

    // A group and a channel in it, as the new-group and new-channel commands make them.
    const wxTreeItemId group = tree_->ImportGroup("新闻", root);
    ASSERT_TRUE(group.IsOk());
    // The import target is asked for without naming an item, so the channel lands in the selected
    // group, as the check of the child texts shows.
    tree_->SelectItem(group);
    OutlineInfo info;
    info.Title = "Rubenerd";
    info.XmlUrl = server_.BaseUrl() + "/feed.xml";
    tree_->ImportChannel(info, tree_->GetImportTarget(wxTreeItemId()));
    std::vector<std::string> texts;
    tree_->GetChildItemTexts(group, texts);
    ASSERT_EQ(texts, std::vector<std::string>{"Rubenerd"});

    wxTreeItemIdValue cookie;
    const wxTreeItemId channel = tree_->GetFirstChild(group, cookie);
    tree_->SelectItem(channel);
    EXPECT_TRUE(tree_->IsEnabled(FeedViewRules::kFetch));
    ASSERT_TRUE(tree_->Execute(FeedViewRules::kFetch));
    // Checked before the event loop runs again, so the fetch cannot have ended yet: the command
    // has to be off while its own fetch is under way and back on afterwards.
    EXPECT_FALSE(tree_->IsEnabled(FeedViewRules::kFetch));
    // The label gives the unread items and then all of them: 10 of 10 after the fetch, 9 of 10
    // once one has been read.
    ASSERT_TRUE(WaitFor([&] { return Label(tree_, channel) == "Rubenerd(10/10)"; })) << Label(tree_, channel);
    EXPECT_TRUE(tree_->IsEnabled(FeedViewRules::kFetch));

    // Choosing the channel lists its items under today's group.
    ASSERT_TRUE(tree_->SelectChannel(1));
    // Eleven rows are the ten items and one heading for their day group; the heading is row 0 and
    // has no record.
    ASSERT_TRUE(WaitFor([&] { return list_->GetRowCount() == 11; }));
    EXPECT_EQ(list_->GetRecord(0), nullptr);
    ASSERT_NE(list_->GetRecord(1), nullptr);

    // Rows take the colours every record list shares, alternating inside
    // their day group, and a theme change reaches them.
    SendMessage(Platform::MessageWindow::FromWindow(list_), WM_THEME_CHANGED, 3, 0);
    const CReportListPaintManager& paint = list_->GetPaintManager();
    EXPECT_EQ(paint.GetTheme(), 3);
    for (int row : {1, 2}) {
        wxDataViewItemAttr attr;
        ASSERT_TRUE(list_->GetModel()->GetAttr(wxDataViewItem(list_->GetRecord(row)), 1, attr));
        // Colours are counted from the first item of the day group, so list row 1 takes colour row
        // 0 and list row 2 takes colour row 1.
        const COLORREF expected = paint.GetRowBackColor(row - 1);
        EXPECT_EQ(attr.GetBackgroundColour(), wxColour(GetRValue(expected), GetGValue(expected), GetBValue(expected)))
            << row;
        EXPECT_TRUE(attr.GetBold()) << "unread";
    }

    // The times are shown whole, however wide the font draws them.
    for (unsigned column : {2u, 3u}) {
        const int width = list_->GetColumn(column)->GetWidth();
        for (int row : {1, 2}) {
            wxVariant value;
            list_->GetModel()->GetValue(value, wxDataViewItem(list_->GetRecord(row)), column);
            // The column must hold the text and 16 more units, which FromDIP scales to the
            // display, so a text that just fits its bare width still fails.
            EXPECT_LE(list_->GetTextExtent(value.GetString()).x + list_->FromDIP(16), width)
                << value.GetString().utf8_string();
        }
    }

    // "上一条" stops at the first item; "下一条" reads the second, and the count drops.
    EXPECT_FALSE(feedFrame_->GetCurrentView()->IsCommandEnabled(CRssView::kPrevious));
    wxWebView* browser = feedFrame_->GetCurrentView()->GetBrowser();
    // Addresses are collected from before the step, so that a page which loads quickly is not
    // missed. The vector has to outlive the browser, and does: CloseFrame below deletes the
    // browser while this test body is still running.
    std::vector<std::string> loaded;
    browser->Bind(wxEVT_WEBVIEW_LOADED, [&](wxWebViewEvent& event) {
        loaded.push_back(event.GetURL().utf8_string());
        event.Skip();
    });
    // The focus starts on row 1, so this shows the item in row 2 and marks only that one as read;
    // the count falls by one and not by two.
    feedFrame_->GetCurrentView()->Execute(CRssView::kNext);
    ASSERT_TRUE(WaitFor([&] { return Label(tree_, channel) == "Rubenerd(9/10)"; })) << Label(tree_, channel);
    // The item view shows that item's page.
    const std::string url = BuildRssItemUrl(list_->GetRecord(2)->id);
    // The address proves that the right page was asked for, the title that its content arrived, so
    // both are waited for.
    EXPECT_TRUE(WaitFor([&] {
        return std::find(loaded.begin(), loaded.end(), url) != loaded.end() &&
               browser->GetCurrentTitle().utf8_string() == "Aerospace engineers are the new rocket scientists";
    })) << browser->GetCurrentURL().utf8_string() << " " << browser->GetCurrentTitle().utf8_string();
    SaveWindowScreenshot(frame_, "feed_page.png");

    // The OPML import dialog over the tree, filled from a real file.
    {
        CImportRssDlg dialog(tree_, tree_);
        ASSERT_TRUE(dialog.LoadFile((CorpusFolder() / "opml" / "rsparser_Subs.opml").string()));
        dialog.Show();
        // Readable once the display has mapped it.
        EXPECT_TRUE(Folivex::Test::WaitFor([&] { return Folivex::Test::CaptureWindow(&dialog).IsOk(); },
                                           "the dialog on the screen"));
        // The file's outlines are drawn as rows below the report's header
        // (inside its border).
        const wxSize report = dialog.Report()->GetSize();
        // Leaves out 4 pixels on each side, 40 at the top and 5 at the bottom: a report of 300 by
        // 200 gives an area of 292 by 155.
        const wxRect rows(4, 40, report.x - 8, report.y - 45);
        int strokes = 0;
        EXPECT_TRUE(Folivex::Test::WaitFor(
            [&] {
                // The count is stored while it is tested, so the failure text can tell how many
                // pixels the last attempt found.
                return (strokes = Folivex::Test::InkPixels(Folivex::Test::CaptureWindow(dialog.Report()), rows)) > 500;
            },
            "the outlines drawn in the report", [&] { return std::to_string(strokes) + " pixels of rows"; }));
        SaveWindowScreenshot(&dialog, "feed_import_dialog.png");
        tree_->SelectItem(group);
        // The file names some channels twice: each is reported and skipped.
        int reported = 0;
        // ImportTicked does not return while a message box is open, but timers still fire in the
        // box's own event loop, so this one closes the boxes from within. The import dialog was
        // opened with Show and is not modal, so the test for IsModal spares it.
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* box = dynamic_cast<wxDialog*>(window); box && box->IsModal()) {
                    ++reported;
                    box->EndModal(wxID_OK);
                }
        });
        answer.Start(50);
        ASSERT_TRUE(dialog.ImportTicked());
        answer.Stop();
        // The exact number depends on the corpus file, so the test asks only that at least one
        // duplicate was reported.
        EXPECT_GT(reported, 0);
        dialog.Hide();
    }
    texts.clear();
    tree_->GetChildItemTexts(group, texts);
    // More than the one channel that was there before, so the import added to the selected group.
    EXPECT_GT(texts.size(), 1u);

    // A restart shows the same channel again.
    CloseFrame();
    OpenFrame();
    // Nothing is selected by hand after the second OpenFrame, so the tree itself has to return to
    // the channel shown before; the check of its id follows.
    ASSERT_NE(tree_->CurrentChannel(), nullptr);
    ULONG id = 0;
    tree_->CurrentChannel()->get_ID(&id);
    EXPECT_EQ(id, 1u);
}

// "刷新" is greyed on the toolbar while the view shows no page, and can be
// pressed once it shows one.
TEST_F(FeedPageTest, RefreshIsGreyedWhileTheViewShowsNoPage)
{
    OpenFrame();
    wxToolBar* toolbar = nullptr;
    for (wxWindow* child : feedFrame_->GetChildren())
        if (auto* bar = dynamic_cast<wxToolBar*>(child))
            toolbar = bar;
    ASSERT_TRUE(toolbar);
    const wxToolBarToolBase* refresh = nullptr;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i)
        if (toolbar->GetToolByPos(static_cast<int>(i))->GetLabel() == wxString::FromUTF8("刷新"))
            refresh = toolbar->GetToolByPos(static_cast<int>(i));
    ASSERT_TRUE(refresh);
    // Tools are enabled by update events that normally wait for idle time. They are sent here on
    // demand, so that the answer fits the view's present state.
    const auto refreshEnabled = [&] {
        toolbar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return refresh->IsEnabled();
    };
    CRssView* view = feedFrame_->GetCurrentView();
    // The first load has to end before the check, so that the tool is judged by a view at rest.
    ASSERT_TRUE(WaitFor([&] { return !view->GetBrowser()->IsBusy(); }));
    EXPECT_FALSE(refreshEnabled()) << "nothing is shown: " << view->GetCurrentUrl();

    const std::string page = server_.BaseUrl() + "/page.html";
    view->Navigate(page);
    // Address and tool are polled together, because the tool may be enabled only after the view
    // has arrived at the page.
    EXPECT_TRUE(WaitFor([&] { return view->GetCurrentUrl() == page && refreshEnabled(); })) << view->GetCurrentUrl();
}

TEST_F(FeedPageTest, ADoubleClickedTabClosesAndTheLastTabStays)
{
    OpenFrame();
    CRssView* first = feedFrame_->GetCurrentView();
    // A second tab is needed first: the strip is shown only while there is more than one, and
    // HitTest needs a strip with a size.
    feedFrame_->OpenViewInNewTab("about:blank");
    ASSERT_EQ(feedFrame_->GetTabCount(), 2);
    wxNotebook* tabs = feedFrame_->GetTabStrip();
    ASSERT_TRUE(WaitFor([&] { return tabs->IsShownOnScreen() && tabs->GetSize().y > 5; }));
    // Where on the strip the first tab lies.
    auto tabAt = [&](int wanted) {
        // Probes the strip on a grid of 3 pixels and returns the first point that hits the wanted
        // tab, or -1,-1 when no point does. This does not depend on how wide the theme draws a
        // tab.
        for (int x = 1; x < tabs->GetSize().x; x += 3)
            for (int y = 1; y < tabs->GetSize().y; y += 3)
                if (tabs->HitTest(wxPoint(x, y)) == wanted)
                    return wxPoint(x, y);
        return wxPoint(-1, -1);
    };
    auto doubleClick = [&](wxPoint at) {
        // The event goes straight to the strip's handler and carries the point, from which the
        // frame has to find the tab.
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetPosition(at);
        click.SetEventObject(tabs);
        tabs->GetEventHandler()->ProcessEvent(click);
    };
    const wxPoint firstTab = tabAt(0);
    ASSERT_NE(firstTab.x, -1);
    doubleClick(firstTab);
    EXPECT_EQ(feedFrame_->GetTabCount(), 1);
    // The closed view may be deleted by now, so `first` is compared only as an address and is not
    // used otherwise.
    EXPECT_NE(feedFrame_->GetCurrentView(), first) << "the other tab's view stays";
    EXPECT_TRUE(WaitFor([&] { return !tabs->IsShown(); })) << "one tab needs no strip";
    // The last tab is never closed.
    doubleClick(firstTab);
    EXPECT_EQ(feedFrame_->GetTabCount(), 1);
}

// The page's splitter draws a one-pixel frame in the toolbar's shadow round
// its panes and a line of it under the list, also after the list is hidden
// and shown again.
TEST_F(FeedPageTest, TheSplitterKeepsAOnePixelFrameRoundItsPanes)
{
    OpenFrame();
    // CreatePanes loads saved pane sizes, so the sash is put at a known place where both panes
    // have room.
    page_->SetSashPosition(200);
    const std::uint32_t rgb = RibbonTheme::BarShadowOf(RibbonTheme::CurrentTheme());
    const wxColour shadow((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    // Three rounds: list shown, hidden and shown again. The last one would catch lines that do not
    // return with the list.
    for (bool listHidden : {false, true, false}) {
        // TogglePane turns the state round and cannot set it, so it is called only when the
        // present state differs from the wanted one.
        if (listHidden != page_->IsPaneHidden(0))
            page_->TogglePane(0);
        wxWindow* list = page_->GetPane(0);
        wxWindow* frame = page_->GetPane(1);
        const auto laidOut = [&] {
            // The layout is computed anew on each poll, since the window's size and the sash can
            // still change while events run; comparing with values from the start could wait in
            // vain.
            const wxSize now = page_->GetClientSize();
            const auto panes = RssMainWndLayout::Compute(now.x, now.y, page_->GetSashPosition(),
                                                         page_->GetSashSize(), listHidden ? 0 : -1);
            return frame->GetRect() == wxRect(panes.lower.x, panes.lower.y, panes.lower.width, panes.lower.height) &&
                   list->IsShown() == !listHidden;
        };
        EXPECT_TRUE(Folivex::Test::WaitFor(laidOut, "the panes' layout", [&] {
            return "the frame pane at " + std::to_string(frame->GetRect().y) + " of height " +
                   std::to_string(frame->GetRect().height);
        }));
        const wxSize size = page_->GetClientSize();
        const auto layout = RssMainWndLayout::Compute(size.x, size.y, page_->GetSashPosition(), page_->GetSashSize(),
                                                      listHidden ? 0 : -1);
        EXPECT_EQ(frame->GetRect(), wxRect(layout.lower.x, layout.lower.y, layout.lower.width, layout.lower.height))
            << listHidden;
        if (!listHidden) {
            EXPECT_EQ(list->GetRect(), wxRect(layout.upper.x, layout.upper.y, layout.upper.width, layout.upper.height));
        }
        const wxImage picture = Folivex::Test::CaptureWindow(page_);
        ASSERT_TRUE(picture.IsOk());
        // With equal sizes a point of the picture is the same point of the client area, so the
        // layout's coordinates can be used on the picture unchanged.
        ASSERT_EQ(picture.GetSize(), size);
        const auto at = [&](int x, int y) {
            return wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
        };
        const int middleX = size.x / 2;
        // A quarter of the height above the bottom, row 450 in a window 600 high. That is beside
        // the lower pane and well below the sash at 200, so the side lines are tested where a pane
        // adjoins them.
        const int lowY = size.y - size.y / 4;
        for (const wxPoint& point : {wxPoint(middleX, 0), wxPoint(0, lowY), wxPoint(size.x - 1, lowY),
                                     wxPoint(middleX, size.y - 1), wxPoint(0, 0), wxPoint(size.x - 1, size.y - 1)})
            EXPECT_EQ(at(point.x, point.y), shadow) << listHidden << " at " << point.x << "," << point.y;
        if (!listHidden) {
            // Column 10 lies inside the frame, so the colour found there comes from the line under
            // the list and not from the left edge.
            EXPECT_EQ(at(10, layout.paneLine.y), shadow) << "the line under the list";
        }
    }
    Folivex::Test::SaveWindowScreenshot(page_, "feed_page_frame.png");
}

// Clicks a dialog's button as the user would.
void Click(wxDialog& dialog, int id)
{
    // ProcessEvent runs the handler before it returns, so whatever the press sets off has begun
    // when Click ends. The id must belong to a child of the dialog, since the window found is used
    // at once.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog.FindWindow(id));
    dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

void Type(wxDialog& dialog, int id, const char* text)
{
    // SetValue also sends a text event, so the dialog hears of the change as it does of typing.
    // The cast is unchecked: `id` must be that of a text field.
    static_cast<wxTextCtrl*>(dialog.FindWindow(id))->SetValue(wxString::FromUTF8(text));
}

TEST_F(FeedPageTest, ChannelsMadeThroughTheDialogsGoOutAsOpmlAndComeBack)
{
    Folivex::Test::ModalWatchdog watchdog;
    OpenFrame();
    const wxTreeItemId group = tree_->ImportGroup("新闻", tree_->GetRootItem());
    tree_->SelectItem(group);

    // 新建频道: OK adds the channel to the selected group.
    const std::string address = server_.BaseUrl() + "/feed.xml";
    {
        // The handler has to be in place before Execute, which does not return until the modal
        // dialog is closed; the handler is what closes it.
        Folivex::Test::OnModal<CNewChannelDlg> user([&](CNewChannelDlg& dialog) {
            // Centred on the main window, not on the narrow tree.
            const wxPoint centre = dialog.GetScreenRect().GetPosition() + dialog.GetSize() / 2;
            const wxPoint frameCentre = frame_->GetScreenRect().GetPosition() + frame_->GetSize() / 2;
            // A tolerance of 20 pixels allows for window borders and rounding, yet still tells the
            // frame's centre from that of the tree, which is only about 260 pixels wide at the
            // left edge.
            EXPECT_NEAR(centre.x, frameCentre.x, 20);
            EXPECT_NEAR(centre.y, frameCentre.y, 20);
            Type(dialog, CNewChannelDlg::kTitleId, "Rubenerd");
            Type(dialog, CNewChannelDlg::kAddressId, address.c_str());
            Click(dialog, CNewChannelDlg::kOkId);
        });
        ASSERT_TRUE(tree_->Execute(FeedViewRules::kNewChannel));
        EXPECT_EQ(user.Count(), 1);
    }
    wxTreeItemIdValue cookie;
    const wxTreeItemId channel = tree_->GetFirstChild(group, cookie);
    ASSERT_TRUE(channel.IsOk());
    EXPECT_EQ(Label(tree_, channel), "Rubenerd");

    // 频道属性: OK writes the description and an interval of 30 minutes.
    tree_->SelectItem(channel);
    {
        Folivex::Test::OnModal<CRssChannelAttribDlg> user([&](CRssChannelAttribDlg& dialog) {
            Type(dialog, 1044, "一个博客");
            static_cast<wxCheckBox*>(dialog.FindWindow(CChannelSetupDlg::kIntervalCheckId))->SetValue(true);
            // Entry 3 of the list is the one for 30 minutes, as the interval read back from the
            // engine below confirms.
            static_cast<wxChoice*>(dialog.FindWindow(CChannelSetupDlg::kIntervalListId))->SetSelection(3);
            Click(dialog, CRssChannelAttribDlg::kOkId);
        });
        ASSERT_TRUE(tree_->Execute(FeedViewRules::kProperties));
        EXPECT_EQ(user.Count(), 1);
    }
    const FeedNode* node = tree_->FindNode(channel);
    ASSERT_TRUE(node);
    std::string description;
    ULONG interval = 0;
    node->ChannelObject->get_Description(&description);
    node->ChannelObject->get_IntervalTime(&interval);
    EXPECT_EQ(description, "一个博客");
    EXPECT_EQ(interval, 30u);

    // The group as an OPML file, imported into a feed database of its own.
    ASSERT_EQ(node->ChannelObject->put_ItemMax(150), S_OK);
    const std::string file = (folder_.Path() / "导出.opml").string();
    // The export reads the open tree and its engine, so it has to run before CloseFrame. `node`
    // belongs to that tree and is not used afterwards.
    CRssOpmlExport(*tree_).Save(group, file);
    // The database file is replaced below, so everything that uses it goes first: the windows, the
    // global reference and then the engine.
    CloseFrame();
    GetSysManager()->m_pRssManager = nullptr;
    manager_ = nullptr;
    fs::copy_file(BuildProgramFolder() / "NewRssTab.fvr", folder_.Path() / "DB" / "RssTab.fvr",
                  fs::copy_options::overwrite_existing);
    OpenFrame();
    // With the root selected, the file's group is added directly below it and becomes its first
    // child in the fresh database.
    tree_->SelectItem(tree_->GetRootItem());
    {
        CImportRssDlg dialog(tree_, tree_);
        ASSERT_TRUE(dialog.LoadFile(file));
            ASSERT_TRUE(dialog.ImportTicked());
    }
    std::vector<std::string> texts;
    tree_->GetChildItemTexts(tree_->GetRootItem(), texts);
    ASSERT_EQ(texts, std::vector<std::string>{"新闻"});
    const wxTreeItemId imported = tree_->GetFirstChild(tree_->GetRootItem(), cookie);
    const wxTreeItemId back = tree_->GetFirstChild(imported, cookie);
    ASSERT_TRUE(back.IsOk());
    // The channel came back with an interval and may fetch at once, which adds counts to its
    // label. Only the name is compared: the first eight characters of "Rubenerd(10/10)" are
    // "Rubenerd".
    EXPECT_EQ(Label(tree_, back).substr(0, 8), "Rubenerd") << "fetched by its interval at once or not";
    const FeedNode* backNode = tree_->FindNode(back);
    ASSERT_TRUE(backNode);
    std::string backAddress;
    backNode->ChannelObject->get_RssUrl(&backAddress);
    backNode->ChannelObject->get_Description(&description);
    EXPECT_EQ(backAddress, address);
    EXPECT_EQ(description, "一个博客");
    // Interval and limit have to come back as 30 and 150; both were set before the export, so
    // these values can only have come through the file.
    ULONG itemMax = 0;
    backNode->ChannelObject->get_IntervalTime(&interval);
    backNode->ChannelObject->get_ItemMax(&itemMax);
    EXPECT_EQ(interval, 30u);
    EXPECT_EQ(itemMax, 150u);
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(FeedPageTest, ARefusedFeedShowsWhyInTheListsPlace)
{
    OpenFrame();
    const wxTreeItemId group = tree_->ImportGroup("新闻", tree_->GetRootItem());
    OutlineInfo atom;
    atom.Title = "Atom";
    atom.XmlUrl = server_.BaseUrl() + "/atom.xml";
    tree_->ImportChannel(atom, group);
    wxTreeItemIdValue cookie;
    const wxTreeItemId channel = tree_->GetFirstChild(group, cookie);
    ASSERT_TRUE(channel.IsOk());
    ULONG id = 0;
    // SelectChannel takes the engine's id and not a tree item, so the id is asked from the channel
    // itself.
    tree_->FindNode(channel)->ChannelObject->get_ID(&id);
    ASSERT_TRUE(tree_->SelectChannel(id));
    // Empty before the fetch, so a text found afterwards must come from it.
    EXPECT_EQ(list_->RefusalText(), "");
    ASSERT_TRUE(tree_->Execute(FeedViewRules::kFetch));
    EXPECT_TRUE(WaitFor([&] { return list_->RefusalText().find("Atom") != std::string::npos; }))
        << list_->RefusalText();
    EXPECT_FALSE(list_->IsShown());
    // The reason is drawn where the list stood.
    int strokes = 0;
    // The list is hidden now, so its parent, the container, is captured instead. More than 100
    // drawn pixels count as text, which an empty area would not reach.
    EXPECT_TRUE(Folivex::Test::WaitFor(
        [&] { return (strokes = Folivex::Test::InkPixels(Folivex::Test::CaptureWindow(list_->GetParent()))) > 100; },
        "the reason drawn in the list's place", [&] { return std::to_string(strokes) + " pixels of text"; }));
    SaveWindowScreenshot(frame_, "feed_refusal.png");
}

// Runs what the tree queued for later (its editor's deferred work) and
// what that queued in turn.
void RunQueued(wxTreeCtrl* tree)
{
    // CallAfter adds to the end of the queue, so once the flag is set, the work queued before it
    // has run as well. What that work queued itself stands behind the first flag, and the second
    // round waits for it.
    for (int round = 0; round < 2; ++round) {
        bool ran = false;
        tree->CallAfter([&ran] { ran = true; });
        // A failed ASSERT leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(WaitFor([&] { return ran; }));
    }
}

// The outlines as "title|text" lines, indented by depth.
void OutlineNames(IOutlineCollection* outlines, int depth, std::vector<std::string>& lines)
{
    // A parent's line is written before those of its children, and an outline without children
    // gives a count of 0, which ends the recursion. At depth 2 a channel reads "
    // Rubenerd|Rubenerd", with four spaces in front.
    std::int32_t count = 0;
    outlines->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IOutline> outline;
        ASSERT_EQ(outlines->get_Item(i, &outline), S_OK);
        std::string title;
        std::string text;
        outline->get_Title(&title);
        outline->get_Text(&text);
        lines.push_back(std::string(2 * depth, ' ') + title + "|" + text);
        CComPtr<IOutlineCollection> children;
        ASSERT_EQ(outline->get_Outlines(&children), S_OK);
        OutlineNames(children, depth + 1, lines);
    }
}

// A label is blank while its editor is open; the file names the group as
// the feed engine keeps it, by `title` and by `text` as OPML 2.0 asks.
TEST_F(FeedPageTest, AGroupBeingRenamedGoesOutUnderItsName)
{
    OpenFrame();
    const wxTreeItemId group = tree_->ImportGroup("医学新闻", tree_->GetRootItem());
    const wxTreeItemId inner = tree_->ImportGroup("心脏", group);
    OutlineInfo info;
    info.Title = "Rubenerd";
    info.XmlUrl = server_.BaseUrl() + "/feed.xml";
    tree_->ImportChannel(info, inner);
    tree_->SelectItem(group);
    ASSERT_TRUE(tree_->EditLabel(group));
    // The export must start with the label already blank; otherwise it could take the name from
    // the label and the test would still pass.
    ASSERT_TRUE(WaitFor([&] { return Label(tree_, group).empty(); })) << "the label behind the editor";

    const std::string file = (folder_.Path() / "导出.opml").string();
    CRssOpmlExport(*tree_).Save(group, file);
    // The file is read back through the OPML class and not as text, so the test depends on the
    // names and their nesting and not on how the XML is written.
    CComPtr<IOPML> opml = MakeComObject<COPML>();
    ASSERT_EQ(opml->Load(Variant(file)), S_OK);
    CComPtr<IOutlineCollection> outlines;
    ASSERT_EQ(opml->get_Outlines(&outlines), S_OK);
    std::vector<std::string> lines;
    OutlineNames(outlines, 0, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"医学新闻|医学新闻", "  心脏|心脏", "    Rubenerd|Rubenerd"}));
    // True discards the edit. The editor is ended here so that it is not still open when the
    // fixture destroys the tree.
    tree_->EndEditLabel(group, true);
}

// The editor is made only once its start has been handled, and its item's
// label is blanked then; an edit that ends first (its editor loses the
// focus at once) keeps the label its end gave back.
TEST_F(FeedPageTest, AnEditEndedBeforeItsEditorOpenedLeavesTheLabel)
{
    OpenFrame();
    const wxTreeItemId group = tree_->ImportGroup("医学新闻", tree_->GetRootItem());
    OutlineInfo info;
    info.Title = "Rubenerd";
    info.XmlUrl = server_.BaseUrl() + "/feed.xml";
    tree_->ImportChannel(info, group);
    wxTreeItemIdValue cookie;
    const wxTreeItemId channel = tree_->GetFirstChild(group, cookie);
    // As a filled tree shows a channel: with its counts.
    tree_->SetItemText(channel, "Rubenerd(0/0)");
    // Four runs: the group and the channel, each with its edit discarded and then accepted.
    // Nothing is typed in any of them, so an accepted edit must leave the label as it was too.
    for (const wxTreeItemId item : {group, channel})
        for (const bool discard : {true, false}) {
            const std::string label = Label(tree_, item);
            tree_->SelectItem(item);
            ASSERT_TRUE(tree_->EditLabel(item));
            // No events run between EditLabel and this call, so the deferred blanking is still
            // waiting when the edit ends. RunQueued then lets it have its turn, and it must not
            // touch the label any more.
            tree_->EndEditLabel(item, discard);
            ASSERT_NO_FATAL_FAILURE(RunQueued(tree_));
            EXPECT_EQ(Label(tree_, item), label) << "discarded " << discard;
            // The edit is over, so no editor may appear late from the queued work.
            EXPECT_EQ(tree_->GetEditControl(), nullptr);
        }
}

// A click on the selected item starts the toolkit's rename a moment later,
// which can fall after 新建下级频道组 opened its editor: on the group being
// named, or before it on the item clicked. The group is still made in the
// feed engine and every other label stays.
TEST_F(FeedPageTest, ARenameStartedBesideANewGroupsNamingLeavesBothWhole)
{
    OpenFrame();
    const wxTreeItemId root = tree_->GetRootItem();
    struct Case {
        const char* what;
        bool renameFirst; // the rename's editor opened on the root before the command
        const char* name;
    };
    for (const Case& c : {Case{"a rename of the group being named", false, "医学新闻"},
                          Case{"an editor open on the root", true, "订阅"}}) {
        tree_->SelectItem(root);
        // `first` is the editor that was open earliest: in the second case the root's, opened here
        // before the command; in the first case the one that the command itself opens, fetched
        // after it.
        wxTextCtrl* first = c.renameFirst ? tree_->EditLabel(root) : nullptr;
        ASSERT_TRUE(tree_->Execute(FeedViewRules::kNewChildGroup)) << c.what;
        if (!first)
            first = tree_->GetEditControl();
        // The command leaves its new group selected, which is how the test gets hold of it; the
        // root still being selected would mean that no group was made.
        const wxTreeItemId group = tree_->GetSelection();
        ASSERT_NE(group, root) << c.what;
        // Stands in for the toolkit's late rename: a second request to edit the group that is
        // already being named. It has to end up in the same editor, which the check below compares
        // with `first`.
        if (!c.renameFirst)
            tree_->EditLabel(group);
        wxTextCtrl* editor = tree_->GetEditControl();
        ASSERT_TRUE(editor) << c.what;
        if (!c.renameFirst) {
            EXPECT_EQ(editor, first) << c.what << ": one editor";
        }
        if (editor != first) {
            // The toolkit ends an editor whose focus the next one took.
            wxFocusEvent lost(wxEVT_KILL_FOCUS, first->GetId());
            lost.SetEventObject(first);
            // The lost focus is sent by hand, so the old editor ends at a fixed moment. It may be
            // deleted by this, and `first` is not used again in this round.
            first->GetEventHandler()->ProcessEvent(lost);
        }
        ASSERT_NO_FATAL_FAILURE(RunQueued(tree_));
        // The old editor's end must not take the new one with it, or the group could no longer be
        // named.
        ASSERT_TRUE(tree_->GetEditControl()) << c.what;
        tree_->GetEditControl()->SetValue(wxString::FromUTF8(c.name));
        // False accepts the typed name. The queue is run before the checks, since label and engine
        // may be brought up to date by deferred work.
        tree_->EndEditLabel(group, false);
        ASSERT_NO_FATAL_FAILURE(RunQueued(tree_));
        EXPECT_EQ(Label(tree_, root), "RSS") << c.what;
        EXPECT_EQ(Label(tree_, group), c.name) << c.what;
        const FeedNode* node = tree_->FindNode(group);
        // An item in the tree is not enough: FolderObject must be there as well, and the name is
        // then read from the engine and not from the label.
        ASSERT_TRUE(node && node->FolderObject) << c.what << ": the group is in the feed engine";
        std::string kept;
        node->FolderObject->get_Name(&kept);
        EXPECT_EQ(kept, c.name) << c.what;
    }
}

// The tree below `item` as indented names ("name/" for a group).
void TreeLines(CRssFolderView* tree, wxTreeItemId item, int depth, std::vector<std::string>& lines)
{
    // wxTreeCtrl keeps its place among the children in the cookie, so each level needs its own; a
    // shared one would be overwritten by the walk further down.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
        const FeedNode* node = tree->FindNode(child);
        // Kind 0 is a group. An item without a node gets no slash and so stands out in the
        // comparison.
        const bool group = node && node->Kind == 0;
        // A label can carry counts, as in "Rubenerd(9/10)", so it goes through NameFromLabel
        // before it is compared.
        lines.push_back(std::string(2 * depth, ' ') + FeedViewRules::NameFromLabel(Label(tree, child)) +
                        (group ? "/" : ""));
        TreeLines(tree, child, depth + 1, lines);
    }
}

TEST_F(FeedPageTest, AnImportMergesIntoGroupsOfTheSameNameAndSkipsRefusedAddresses)
{
    Folivex::Test::ModalWatchdog watchdog;
    OpenFrame();
    const wxTreeItemId news = tree_->ImportGroup("新闻", tree_->GetRootItem());
    const wxTreeItemId medicine = tree_->ImportGroup("医学", news);
    // Asking for a name that the parent already has gives back the same item and makes no second
    // group; the import below depends on this to merge.
    EXPECT_EQ(tree_->ImportGroup("新闻", tree_->GetRootItem()), news);
    OutlineInfo kept;
    kept.Title = "已有";
    kept.XmlUrl = "http://kept/rss";
    tree_->ImportChannel(kept, medicine);

    // The file repeats both existing groups and adds one channel to the inner one. It also holds a
    // new group, whose channel has only a `url` and no name, and two addresses that are not http
    // or https, one inside a group and one at the top level.
    const std::string file = folder_.WriteFile("merge.opml",
        "<?xml version=\"1.0\"?><opml version=\"2.0\"><body>"
        "<outline text=\"新闻\"><outline text=\"医学\">"
        "<outline text=\"柳叶刀\" xmlUrl=\"http://lancet/rss\"/>"
        "<outline text=\"口令\" xmlUrl=\"file:///etc/passwd\"/></outline>"
        "<outline text=\"科技\"><outline url=\"http://tech/rss\"/></outline></outline>"
        "<outline text=\"脚本\" xmlUrl=\"javascript:alert(1)\"/>"
        "</body></opml>").string();
    tree_->SelectItem(tree_->GetRootItem());
    {
        CImportRssDlg dialog(tree_, tree_);
        ASSERT_TRUE(dialog.LoadFile(file));
        // Listed unticked with the reason; ticked by hand, still not added.
        wxTreeListCtrl* report = dialog.Report();
        int refused = 0;
        for (wxTreeListItem item = report->GetFirstItem(); item.IsOk(); item = report->GetNextItem(item)) {
            const wxString address = report->GetItemText(item, 1);
            if (address.Contains("passwd") || address.Contains("javascript")) {
                ++refused;
                EXPECT_EQ(report->GetCheckedState(item), wxCHK_UNCHECKED);
                // The reason is shown in the address column itself and names the two kinds of
                // address that are accepted.
                EXPECT_TRUE(address.Contains(wxString::FromUTF8("http://或https://")));
                report->CheckItem(item, wxCHK_CHECKED);
            }
        }
        // Without this count the loop would pass even if the report listed neither of the two
        // addresses.
        EXPECT_EQ(refused, 2);
        ASSERT_TRUE(dialog.ImportTicked());
    }
    std::vector<std::string> lines;
    TreeLines(tree_, tree_->GetRootItem(), 0, lines);
    // One 新闻 and one 医学 remain, with the old channel still before the new one. The channel without
    // a name goes by its address, and the two refused ones are missing although they were ticked.
    EXPECT_EQ(lines, (std::vector<std::string>{"新闻/", "  医学/", "    已有", "    柳叶刀", "  科技/",
                                               "    http://tech/rss"}));
    EXPECT_FALSE(watchdog.Fired());
}

// An OPML whose channels sit at its top level, imported through 导入 with
// the root selected (as the page opens): the root holds groups only, so the
// channels go to a group named after the file; 导入完成 is said only when a
// channel came in, and an import that added none says so.
TEST_F(FeedPageTest, TopLevelChannelsImportedAtTheRootGoToAGroupOfTheFile)
{
    Folivex::Test::ModalWatchdog watchdog;
    OpenFrame();
    const std::string file = folder_.WriteFile("订阅.opml",
        "<?xml version=\"1.0\"?><opml version=\"2.0\"><body>"
        "<outline text=\"柳叶刀\" xmlUrl=\"http://lancet/rss\"/>"
        "<outline text=\"新闻\"><outline text=\"医学\" xmlUrl=\"http://med/rss\"/></outline>"
        "<outline text=\"科学\" xmlUrl=\"http://science/rss\"/>"
        "</body></opml>").string();
    // Runs the whole import command once and returns the message boxes it raised, in order, each
    // as "text|title". It selects the root itself, so both runs start alike whatever the run
    // before left selected.
    const auto import = [&] {
        tree_->SelectItem(tree_->GetRootItem());
        std::vector<std::string> told;
        Folivex::Test::OnModal<CImportRssDlg> user([&](CImportRssDlg& dialog) {
            EXPECT_TRUE(dialog.LoadFile(file));
            // The press is put off until this handler has returned, so the boxes that the import
            // opens do not appear from inside it.
            dialog.CallAfter([&dialog] { Click(dialog, wxID_OK); });
        });
        Folivex::Test::OnModal<CMessageBox> boxes([&](CMessageBox& box) {
            wxWindow* text = box.FindWindow(CMessageBox::kTextId);
            // A box without the text control gives an empty text and not a crash, and the
            // comparison then shows it.
            told.push_back((text ? text->GetLabel().utf8_string() : std::string()) + "|" +
                           box.GetTitle().utf8_string());
            box.EndModal(IDOK);
        });
        EXPECT_TRUE(tree_->Execute(FeedViewRules::kImport));
        EXPECT_EQ(user.Count(), 1);
        return told;
    };
    // Three channels came in, yet there is only one message: success is told once for the whole
    // file.
    EXPECT_EQ(import(), std::vector<std::string>{"导入完成|消息"});
    std::vector<std::string> lines;
    TreeLines(tree_, tree_->GetRootItem(), 0, lines);
    // The two loose channels stand together in 订阅, named after 订阅.opml, although a group lies
    // between them in the file. That group is put beside it and not into it.
    EXPECT_EQ(lines, (std::vector<std::string>{"订阅/", "  柳叶刀", "  科学", "新闻/", "  医学"}));

    // Again: every channel is there already, each said as it comes.
    EXPECT_EQ(import(), (std::vector<std::string>{"RSS地址 http://lancet/rss 已经存在，添加未能成功。|提示",
                                                  "RSS地址 http://med/rss 已经存在，添加未能成功。|提示",
                                                  "RSS地址 http://science/rss 已经存在，添加未能成功。|提示",
                                                  "没有导入任何频道。|消息"}));
    // TreeLines appends to the vector, so the lines of the first run are removed before the tree
    // is listed again.
    lines.clear();
    TreeLines(tree_, tree_->GetRootItem(), 0, lines);
    // The tree is the same as after the first run, so an import that adds no channel leaves no
    // empty or doubled group behind either.
    EXPECT_EQ(lines, (std::vector<std::string>{"订阅/", "  柳叶刀", "  科学", "新闻/", "  医学"}));
    EXPECT_FALSE(watchdog.Fired());
}

// The path box is read as typed: a file named there is listed before it is
// imported, also over the list of a file read before.
TEST_F(FeedPageTest, AnImportTakesThePathTypedInItsBox)
{
    Folivex::Test::ModalWatchdog watchdog;
    OpenFrame();
    // The two files differ only in the name of their group, so the first row of the report tells
    // which one was read.
    const auto opml = [&](const char* name, const char* group) {
        return folder_.WriteFile(name, std::string("<?xml version=\"1.0\"?><opml version=\"2.0\"><body><outline text=\"") +
                                           group + "\"><outline text=\"柳叶刀\" xmlUrl=\"http://lancet/rss\"/>"
                                           "</outline></body></opml>").string();
    };
    const std::string chosen = opml("chosen.opml", "选过的");
    const std::string typed = opml("typed.opml", "键入的");
    tree_->SelectItem(tree_->GetRootItem());
    {
        CImportRssDlg dialog(tree_, tree_);
        ASSERT_TRUE(dialog.LoadFile(chosen));
        auto* path = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CImportRssDlg::kPathId));
        ASSERT_TRUE(path);
        // The box now names another file than the one listed, which is the state that the next
        // call has to notice.
        path->SetValue(wxString::FromUTF8(typed));
        EXPECT_FALSE(dialog.ImportTicked()) << "the typed file is listed first";
        const wxTreeListItem first = dialog.Report()->GetFirstItem();
        ASSERT_TRUE(first.IsOk());
        EXPECT_EQ(dialog.Report()->GetItemText(first).utf8_string(), "键入的");
        // The second call finds the typed file already listed and imports it; the path has not
        // changed in between.
        ASSERT_TRUE(dialog.ImportTicked());
    }
    std::vector<std::string> lines;
    TreeLines(tree_, tree_->GetRootItem(), 0, lines);
    // Nothing of the file chosen first came in: its group 选过的 is missing, although it was listed
    // before.
    EXPECT_EQ(lines, (std::vector<std::string>{"键入的/", "  柳叶刀"}));
    EXPECT_FALSE(watchdog.Fired());
}

// The page is entered with the root shown selected, after another page's
// view had the commands: the ribbon's routing offers the root's commands
// before any click on the tree.
TEST_F(FeedPageTest, EnteringThePageOffersTheRootsCommandsWithoutAClick)
{
    OpenFrame();
    tree_->SelectItem(tree_->GetRootItem());
    // Gives the commands to another view first; otherwise the tree might still have them from
    // OpenFrame and the test would prove nothing.
    CommandRouting::NoteActiveView(WindowNumbers::LIReportWnd);
    // This message alone has to bring the commands back to the tree, since no click or selection
    // follows it.
    SendMessage(Platform::MessageWindow::FromWindow(tree_), WM_ACTIVATE_PAGE, 1, 0);
    // The chain is taken after the message, because it reflects which view has the commands at
    // that moment.
    const CommandRouting::Chain chain = CommandRouting::RegisteredWindowChain();
    // Renaming is the one command here that must be off for the root. Without such a case, a
    // routing that enabled everything would pass as well.
    const struct {
        int command;
        bool enabled;
    } cases[] = {
        {FeedViewRules::kImport, true},         {FeedViewRules::kExport, true},
        {FeedViewRules::kNewChildGroup, true},  {FeedViewRules::kRefresh, true},
        {FeedViewRules::kNewChannel, true},     {FeedViewRules::kNewSiblingGroup, true},
        {FeedViewRules::kRename, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandRouting::IsEnabled(c.command, chain), c.enabled) << c.command;
}

} // namespace
