// The main frame on its own: its ribbon, the routing of commands to the
// registered windows, the tab switches of both panes, the theme commands,
// the drop-downs and the quick-access controls.
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/ui/CommandRouting.h"

#include <gtest/gtest.h>

#include "tests/support/EventWait.h"

#include <wx/treectrl.h>

#include <chrono>
#include <functional>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/art.h>
#include <wx/textctrl.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/database/RecentFiles.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "Folivex/shell/frame/RightView.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/PlaceholderPage.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

using Folivex::Test::DispatchUntil;

// A window of a later part of the program, registered under its number: it
// notes the messages it gets and answers the command queries for the
// commands it owns as told. Like a real view it leaves other commands alone,
// since it may be the frame's active view, which is asked about every
// command first.
class FakeWindow {
 public:
  // The handler uses received, disabled and panel_, all declared before messages_, so they exist
  // by the time the window is registered and can be called.
  FakeWindow(wxWindow* parent, int number)
      : panel_(new wxPanel(parent)),
        messages_(panel_, number, [this, number](UINT message, WPARAM wParam, LPARAM lParam) {
          // Noted before any test of the message, so Count also sees queries about commands that
          // this window then declines.
          received.push_back({message, wParam, lParam});
          const int command = static_cast<int>(wParam);
          if (message != WM_UPDATE_COMMAND_UI && message != WM_COMMAND) return LRESULT{0};
          if (CommandRouting::TargetWindow(command) != number) return LRESULT{0};
          if (message == WM_UPDATE_COMMAND_UI) return disabled.contains(command) ? kCommandDisabled : kCommandEnabled;
          // Non-zero says that the command was taken; ExecuteCommand is expected to return true
          // for it.
          return LRESULT{1};
        }) {
    panel_->Hide();
  }
  // Ends the window while the frame lives on, so a test can use a scope to see what the frame does
  // once the window has gone.
  ~FakeWindow() { panel_->Destroy(); }

  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  // Counts by message number alone, whatever the parameters; tests compare two counts to see
  // whether anything arrived in between.
  int Count(UINT message) const {
    return static_cast<int>(std::ranges::count_if(received, [&](const Message& m) { return m.message == message; }));
  }

  std::vector<Message> received;
  // Empty means that every command the window owns is enabled. Tests fill it after construction,
  // and the next query sees the change.
  std::set<int> disabled;

 private:
  wxPanel* panel_;
  Platform::MessageWindow messages_;
};

// Gives each test a loaded and visible frame with its own folder and profile. The constructor
// writes userconfig.xml, then loads, shows and waits for the layout; the destructor takes the
// frame down while the folder still exists.
class MainFrameTest : public testing::Test {
 protected:
  MainFrameTest() {
    // Written before LoadFrame, which takes the quick-access controls from it. It names no tab, so
    // the frame opens on tab 11.
    folder_.WriteFile("userconfig.xml",
                      "<userconfig><FIRSTRUN>0</FIRSTRUN><SETUP><QuickAccessControl><ControlID>5203</ControlID>"
                      "<ControlID>3044</ControlID></QuickAccessControl></SETUP></userconfig>");
    frame_ = new CMainFrame;
    // EXPECT and not ASSERT, because the fatal macros contain a return that a constructor does not
    // accept.
    EXPECT_TRUE(frame_->LoadFrame());
    frame_->Show();
    // Sizes arrive with events after Show, so the tests wait until the splitter has a real width.
    EXPECT_TRUE(DispatchUntil([&] { return frame_->GetMainSplitter()->GetClientSize().x > 500; }));
  }
  ~MainFrameTest() override {
    if (frame_) frame_->Destroy();
    // Destroy only marks a top-level window for deletion. The yield lets pending work run before
    // the members, among them the folder and the environment setting, are torn down.
    wxYield();
  }

  TempProgramFolder folder_;
  // Needs folder_ to be built already and has to be set before profile_ is, so the order of these
  // members matters.
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
  CMainFrame* frame_ = nullptr;
};

TEST_F(MainFrameTest, OpensOnTheFirstTabWithItsPanes) {
  CRibbonBar* ribbon = frame_->GetRibbon();
  std::vector<wxString> labels;
  for (int i = 0; i < 7; ++i) labels.push_back(ribbon->GetPage(i)->GetLabel());
  EXPECT_EQ(labels, (std::vector<wxString>{wxString::FromUTF8("文献管理"), wxString::FromUTF8("文献检索"),
                                           wxString::FromUTF8("论文写作"), wxString::FromUTF8("文献分析"),
                                           wxString::FromUTF8("全文求助"), wxString::FromUTF8("期刊抢先读"), "RSS"}));
  EXPECT_EQ(ribbon->GetPageCount(), 7u);
  // The journal tab's group is spelt as its tab.
  EXPECT_EQ(ribbon->GetGroupCaption(16, 0), "期刊抢先读");
  // A disabled button's label fades as its picture does.
  EXPECT_NE(ribbon->GetArtProvider()->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR),
            ribbon->GetArtProvider()->GetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR));
  EXPECT_EQ(frame_->GetCurRibbonTabId(), 11);
  EXPECT_EQ(frame_->GetTitle(), wxString::FromUTF8("医学Folivex"));
  EXPECT_EQ(frame_->GetLeftView()->GetCurrentPane(), frame_->GetLeftView()->GetPane(CLeftView::kFolderTreeHost));
  EXPECT_EQ(frame_->GetRightView()->GetCurrentChild(), frame_->GetRightView()->GetChild(CRightView::kAnalyzeSplitter));
  // Tab 11 uses the analysis splitter with its first pane hidden; TabSwitchesMoveBothPanes sees
  // that pane appear on tab 14.
  EXPECT_TRUE(frame_->GetRightView()->GetAnalyzeSplitter()->IsPaneHidden(0)) << "no chart on tab 11";
  // The layout number follows the tab: 1 here, 2 on tab 14 and 3 on tab 15.
  EXPECT_EQ(frame_->GetRightView()->GetLiteratureLayout(), 1);
  // Looking up a number gives the message window that belongs to the wx window, so the two can be
  // compared directly.
  EXPECT_EQ(GetRegisteredWindow(WindowNumbers::MainFrame), Platform::MessageWindow::FromWindow(frame_));
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::LeftView));
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::RightView));
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::LILeftFolderWnd));
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::LIFolderView)) << "the folder tree in its page";
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::LIReportWnd)) << "the literature list above the record pane";
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::HighRightWnd));
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::EditHtmView)) << "the record editor in the record pane";
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::LISearchFolderView)) << "the search tree in its place";
  EXPECT_TRUE(GetRegisteredWindow(WindowNumbers::LISearchMainWnd)) << "the online-search page";
  EXPECT_FALSE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kAutoUpdateNew)) << "until the auto-update tasks";
  EXPECT_EQ(frame_->GetStatusBar()->GetFieldsCount(), 4);
}

TEST_F(MainFrameTest, CommandsAreDisabledUntilTheirWindowRegisters) {
  // The frame has registered its own list by now, as the test above shows, yet the command is off.
  // The fake below registers under the same number and answers in its place.
  EXPECT_FALSE(frame_->IsCommandEnabled(CommandIds::kNewRecord));
  EXPECT_FALSE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kNewRecord));
  // The frame carries this command out itself, so it depends on no other window.
  EXPECT_TRUE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kToggleAdvancedGroups));
  EXPECT_FALSE(frame_->ExecuteCommand(CommandIds::kNewRecord));
  {
    FakeWindow list(frame_, WindowNumbers::LIReportWnd);
    list.disabled.insert(CommandIds::kClassLabels);
    // The ribbon shows the states of the last update, so it has to ask again after a window comes;
    // the same holds after the scope, when the window has gone.
    frame_->UpdateCommands();
    EXPECT_TRUE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kNewRecord));
    EXPECT_FALSE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kClassLabels));
    EXPECT_FALSE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kSaveRecord)) << "the editor is not there";
    EXPECT_TRUE(frame_->ExecuteCommand(CommandIds::kNewRecord));
    EXPECT_EQ(list.Count(WM_COMMAND), 1);
    // back() is the command only because nothing else reaches the list after it; an update of
    // states straight after the command would break this line.
    EXPECT_EQ(list.received.back().wParam, static_cast<WPARAM>(CommandIds::kNewRecord));
  }
  frame_->UpdateCommands();
  EXPECT_FALSE(frame_->GetRibbon()->IsCommandEnabled(CommandIds::kNewRecord)) << "gone with its window";

  FakeWindow tree(frame_, WindowNumbers::LIFolderView);
  // 5250 goes to the folder tree, which shows that the target is chosen by the command and not by
  // who registered last.
  EXPECT_TRUE(frame_->ExecuteCommand(5250));
  EXPECT_EQ(tree.Count(WM_COMMAND), 1);
  EXPECT_FALSE(frame_->IsCommandEnabled(11207)) << "past the full-text range: nobody has it";
}

// Idle time asks the windows for their states only after something
// happened that may change one: an idle program asks nobody.
TEST_F(MainFrameTest, IdleTimeAsksOnlyAfterAnEvent) {
  FakeWindow list(frame_, WindowNumbers::LIReportWnd);
  // Five rounds in a row, so that asking again in a later round would show up in the count.
  const auto idle = [] {
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  };
  // Marks the states as changed, so the first idle rounds have to ask.
  CommandRouting::StatesChanged();
  idle();
  // How many queries one asking takes is not fixed here; the checks compare with this figure and
  // not with a number of their own.
  const int asked = list.Count(WM_UPDATE_COMMAND_UI);
  EXPECT_GT(asked, 0) << "asked once after the change";
  idle();
  EXPECT_EQ(list.Count(WM_UPDATE_COMMAND_UI), asked) << "nothing happened since";
  // A key, a click, a posted call: any event but painting and idle time.
  bool served = false;
  // Puts a harmless event in the queue, and DispatchUntil returns once it was served. What counts
  // is that an event was handled, not what it did.
  wxTheApp->CallAfter([&] { served = true; });
  ASSERT_TRUE(DispatchUntil([&] { return served; }));
  idle();
  EXPECT_GT(list.Count(WM_UPDATE_COMMAND_UI), asked);
  // The pointer passing over a window, or a window moved (a tip that
  // follows the frame), changes no state.
  const int afterCall = list.Count(WM_UPDATE_COMMAND_UI);
  wxMouseEvent motion(wxEVT_MOTION);
  motion.SetEventObject(frame_);
  // Handed straight to the handler, so no queued event is served along with it that could cause
  // the asking by itself.
  frame_->GetEventHandler()->ProcessEvent(motion);
  wxMoveEvent moved(wxPoint(40, 30), wxEVT_MOVE);
  moved.SetEventObject(frame_);
  frame_->GetEventHandler()->ProcessEvent(moved);
  idle();
  EXPECT_EQ(list.Count(WM_UPDATE_COMMAND_UI), afterCall);
}

TEST_F(MainFrameTest, KeysRunCommandsOfTheActiveViewOnly) {
  // A view that takes every command but the disabled ones, as the list
  // takes its edit commands.
  struct View {
    // Unlike FakeWindow it does not look at the target of a command, so it would take whatever the
    // frame offers, and the test sees which view was chosen.
    View(wxWindow* parent, int number)
        : panel(new wxPanel(parent)), messages(panel, number, [this](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == WM_UPDATE_COMMAND_UI)
              return disabled.contains(static_cast<int>(wParam)) ? kCommandDisabled : kCommandEnabled;
            if (message == WM_COMMAND) commands.push_back(static_cast<int>(wParam));
            return message == WM_COMMAND ? 1 : 0;
          }) {
      panel->Hide();
    }
    ~View() { panel->Destroy(); }
    wxPanel* panel;
    Platform::MessageWindow messages;
    std::vector<int> commands;
    std::set<int> disabled;
  };
  View list(frame_, WindowNumbers::LIReportWnd);
  View tree(frame_, WindowNumbers::LIFolderView);
  // 3046 is the command of the Delete key.
  tree.disabled = {3046};
  // Builds the key event by hand and gives it to the frame. The event says nothing about the
  // focus, which the test therefore sets for real beforehand.
  auto press = [&](int key, bool ctrl) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetControlDown(ctrl);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
  };
  // The focus in a window that takes no text (the panel of the list).
  list.panel->Show();
  list.panel->SetFocus();
  // The focus may change only after events are served, so the keys wait for it.
  ASSERT_TRUE(DispatchUntil([&] { return wxWindow::FindFocus() == list.panel; }));
  // The focus is in the list but the tree is noted as active. The tree refuses 3046, and the key
  // is not passed on to the list instead.
  CommandRouting::NoteActiveView(WindowNumbers::LIFolderView);
  press(WXK_DELETE, false);
  EXPECT_TRUE(list.commands.empty()) << "the tree is where the user works, and it cannot delete now";
  CommandRouting::NoteActiveView(WindowNumbers::LIReportWnd);
  press(WXK_DELETE, false);
  press('C', true);
  press(WXK_DELETE, true);
  // Set just before Ctrl+V, whose command is 3045, so the three keys before it are not affected.
  list.disabled = {3045};
  press('V', true);
  // In order: Delete gives 3046, Ctrl+C gives 3042, Ctrl+Delete gives 33276, and Ctrl+V adds
  // nothing.
  EXPECT_EQ(list.commands, (std::vector<int>{3046, 3042, 33276})) << "a disabled command does not run";

  // In a text box the keys are the box's.
  auto* box = new wxTextCtrl(frame_, wxID_ANY);
  box->SetFocus();
  ASSERT_TRUE(DispatchUntil([&] { return wxWindow::FindFocus() == box; }));
  press('C', true);
  // Still the three commands from before, although the list is the active view.
  EXPECT_EQ(list.commands.size(), 3u);
  box->Destroy();
  // The active view is noted with CommandRouting and not in the frame, so it is cleared before the
  // next test builds its own windows.
  CommandRouting::NoteActiveView(0);
}

TEST_F(MainFrameTest, TabSwitchesMoveBothPanes) {
  ST_SplitterWnd* mainSplitter = frame_->GetMainSplitter();
  CRightView* right = frame_->GetRightView();
  CLeftView* left = frame_->GetLeftView();

  // The way other windows ask for a tab: a message to the frame's number with the tab id as
  // wParam. The answer is that of OnSelectRibbonTab, 0 for a tab that exists and -1 for one that
  // does not.
  EXPECT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_SELECT_RIBBON_TAB, 15), 0);
  EXPECT_EQ(frame_->GetCurRibbonTabId(), 15);
  EXPECT_TRUE(mainSplitter->IsPaneHidden(0)) << "the full-text tab has no tree";
  EXPECT_EQ(left->GetCurrentPane(), left->GetPane(CLeftView::kFolderTreeHost)) << "the tree stays in place";
  EXPECT_EQ(right->GetLiteratureLayout(), 3);

  // Goes back to a tab with a tree first, to show that the pane hidden by tab 15 returns.
  frame_->OnSelectRibbonTab(11);
  EXPECT_FALSE(mainSplitter->IsPaneHidden(0));
  frame_->OnSelectRibbonTab(12);
  EXPECT_FALSE(mainSplitter->IsPaneHidden(0));
  EXPECT_EQ(left->GetCurrentPane(), left->GetPane(CLeftView::kSearchTree));
  EXPECT_EQ(right->GetCurrentChild(), right->GetChild(CRightView::kOnlineSearch));

  frame_->OnSelectRibbonTab(14);
  EXPECT_FALSE(right->GetAnalyzeSplitter()->IsPaneHidden(0)) << "the chart beside the records";
  EXPECT_EQ(right->GetLiteratureLayout(), 2);
  EXPECT_EQ(left->GetCurrentPane(), left->GetPane(CLeftView::kAnalyzeTree));

  auto* feedTree = dynamic_cast<wxTreeCtrl*>(left->GetPane(CLeftView::kFeedTree));
  ASSERT_NE(feedTree, nullptr);
  frame_->OnSelectRibbonTab(17);
  // Chosen twice on purpose: the second time must not fill the tree again.
  frame_->OnSelectRibbonTab(17);
  ASSERT_TRUE(feedTree->GetRootItem().IsOk()) << "the feed tree is filled when its page is shown";
  EXPECT_EQ(feedTree->GetChildrenCount(feedTree->GetRootItem(), false), 0u) << "filled once, no feed database";
  EXPECT_TRUE(right->GetChild(CRightView::kFeedPage)->IsShown());
  EXPECT_FALSE(right->GetChild(CRightView::kOnlineSearch)->IsShown());

  frame_->OnSelectRibbonTab(16);
  EXPECT_EQ(left->GetCurrentPane(), left->GetPane(CLeftView::kJournalTree));
  EXPECT_EQ(right->GetCurrentChild(), right->GetChild(CRightView::kJournalArticles));

  // 10 and 18 are the neighbours of the valid range 11 to 17. A refused id leaves the current tab
  // as it was.
  EXPECT_EQ(frame_->OnSelectRibbonTab(10), -1);
  EXPECT_EQ(frame_->OnSelectRibbonTab(18), -1);
  EXPECT_EQ(frame_->GetCurRibbonTabId(), 16);
}

// On tab 11 group 5 is the handle and groups 6 to 8 are what it shows and hides. Its caption tells
// the state, ">>" while they are hidden and "<<" while they are shown, and the same command
// switches both ways.
TEST_F(MainFrameTest, CollapseGroupShowsTheAdvancedGroups) {
  CRibbonBar* ribbon = frame_->GetRibbon();
  EXPECT_FALSE(ribbon->IsGroupShown(11, 6));
  EXPECT_FALSE(ribbon->IsGroupShown(11, 8));
  EXPECT_EQ(ribbon->GetGroupCaption(11, 5), ">>");
  ASSERT_TRUE(frame_->ExecuteCommand(CommandIds::kToggleAdvancedGroups));
  EXPECT_TRUE(ribbon->IsGroupShown(11, 6));
  EXPECT_TRUE(ribbon->IsGroupShown(11, 7));
  EXPECT_TRUE(ribbon->IsGroupShown(11, 8));
  EXPECT_EQ(ribbon->GetGroupCaption(11, 5), "<<");
  EXPECT_EQ(ribbon->GetGroupCaption(11, 8), "数据库操作");
  frame_->ExecuteCommand(CommandIds::kToggleAdvancedGroups);
  EXPECT_FALSE(ribbon->IsGroupShown(11, 7));
}

TEST_F(MainFrameTest, ThemeCommandReachesTheProfileAndEveryWindow) {
  struct Listener {
    explicit Listener(wxWindow* parent)
        : panel(new wxPanel(parent)), messages(panel, [this](UINT message, WPARAM wParam, LPARAM) {
            if (message == WM_THEME_CHANGED) themes.push_back(static_cast<int>(wParam));
            return LRESULT{0};
          }) {}
    wxPanel* panel;
    Platform::MessageWindow messages;
    std::vector<int> themes;
  };
  // Sits inside a page that is not the current one on tab 11, so the message has to reach nested
  // windows outside the visible page too.
  Listener deep(frame_->GetRightView()->GetChild(CRightView::kOnlineSearch));
  ASSERT_TRUE(frame_->ExecuteCommand(8));
  // One entry exactly: the window is told once for each change.
  EXPECT_EQ(deep.themes, std::vector<int>{8});
  EXPECT_EQ(profile_.GetProfileInt("Face", "Theme", 0), 8);
  EXPECT_EQ(RibbonTheme::CurrentTheme(), 8);

  // Command 0 asks for the menu that holds the themes and the About command.
  const std::unique_ptr<wxMenu> menu = frame_->MakeDropdownMenu(0);
  const auto itemOf = [&](int command) -> wxMenuItem* {
    // Menu items have ids of their own, counted up from kFirstMenuItem. MenuItemCommand turns one
    // back into its command and gives 0 past the last, which ends the search.
    for (int id = CMainFrame::kFirstMenuItem; frame_->MenuItemCommand(id) != 0; ++id)
      if (frame_->MenuItemCommand(id) == command) return menu->FindItem(id);
    return nullptr;
  };
  ASSERT_TRUE(itemOf(8));
  EXPECT_TRUE(itemOf(8)->IsChecked());
  EXPECT_FALSE(itemOf(1)->IsChecked());
  ASSERT_TRUE(itemOf(CommandIds::kAbout));
  EXPECT_EQ(itemOf(CommandIds::kAbout)->GetItemLabelText(), wxString::FromUTF8("关于"));
  // The current theme belongs to the program and not to this frame, so theme 1 is put back for the
  // tests that follow.
  frame_->ExecuteCommand(1);
}

TEST_F(MainFrameTest, DropdownsAreMadeAnewEachTime) {
  CRecentFileList& recent = GetRecentDatabases().RecentFileList();
  // Removes the first entry until an empty string says that none is left. The list is shared by
  // the whole program, so it is cleared both before and after use.
  const auto clear = [&] {
    while (!recent[0].empty()) recent.Remove(0);
  };
  clear();
  recent.Add((folder_.Path() / "甲.fvd").string());
  recent.Add((folder_.Path() / "乙.fvd").string());
  // Entries left over from the first round would make four items in the second.
  for (int round = 0; round < 2; ++round) {
    const std::unique_ptr<wxMenu> menu = frame_->MakeDropdownMenu(CommandIds::kOpenDatabase);
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(frame_->MenuItemCommand(menu->FindItemByPosition(0)->GetId()), CommandIds::kRecentFileFirst);
    // The file added last comes first. Only the end of the label is compared, since it may begin
    // with more than the name.
    EXPECT_TRUE(menu->FindItemByPosition(0)->GetItemLabelText().EndsWith(wxString::FromUTF8("乙.fvd")));
  }
  clear();
  EXPECT_EQ(frame_->MakeDropdownMenu(CommandIds::kOpenDatabase)->GetMenuItemCount(), 0u);
  EXPECT_EQ(frame_->MakeDropdownMenu(CommandIds::kFindReplace)->GetMenuItemCount(), 2u);
}

TEST_F(MainFrameTest, QuickAccessControlsComeFromUserConfig) {
  CRibbonQuickAccessBar* bar = frame_->GetQuickAccessBar();
  EXPECT_EQ(bar->GetQuickAccessControls(), (std::vector<int>{5203, 3044}));
  EXPECT_EQ(bar->FindById(5203)->GetKind(), wxITEM_DROPDOWN);
  EXPECT_EQ(bar->FindById(3044)->GetKind(), wxITEM_NORMAL);
  // Not among the stored ids, yet on the bar: GetQuickAccessControls does not report this button,
  // so it would not be stored as a choice of the user.
  EXPECT_TRUE(bar->FindById(CommandIds::kGuide));
}

}  // namespace
