#include "Folivex/shell/frame/MainFrame.h"
#include "SRC/WxText.h"
#include "Folivex/shell/frame/FrameKeys.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/textentry.h>
#include <wx/webview.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/FvManager.h"
#include "Folivex/core/IAppManager.h"
#include "Folivex/core/LeaveRecord.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/SetupSearchDlg.h"
#include "Folivex/shell/database/FileUtilities.h"
#include "Folivex/shell/database/NewDataBaseDlg.h"
#include "Folivex/shell/database/OpenDatabase.h"
#include "Folivex/shell/database/RecentFiles.h"
#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/shell/frame/HandedFileImport.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/MainFrameViewState.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "Folivex/shell/frame/RightView.h"
#include "Folivex/shell/frame/WindowPlacement.h"
#include "Folivex/shell/setup/SetupDlg.h"
#include "Folivex/shell/startup/SingleInstance.h"
#include "Folivex/services/RegisterServiceWindows.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/tools/ToolHooks.h"
#include "Folivex/tools/search/LocalSearchDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/CommandStateWatch.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ModalDialogCount.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/Process.h"
#include "Platform/UserFolders.h"

namespace {

// The portal program starts a while after the window, not during start-up.
constexpr int kSiblingProgramDelay = 6000;

}  // namespace

CMainFrame::CMainFrame() {
  siblingTimer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { StartSiblingProgram(); });
}

CMainFrame::~CMainFrame() {
  if (GetMainFrameServices() == this) SetMainFrameServices(nullptr);
  DestroyTasks();
  siblingTimer_.Stop();
  CFvManager::SetHooks({});
}

bool CMainFrame::LoadFrame() {
  if (!Create(nullptr, wxID_ANY, Text(kTitle), wxDefaultPosition, wxSize(1100, 760),
              wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN))
    return false;
  return OnCreateClient() && OnCreate();
}

bool CMainFrame::OnCreateClient() {
  messages_ = std::make_unique<Platform::MessageWindow>(
      this, WindowNumbers::MainFrame, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); });
  SetMainFrameServices(this);
  RegisterLibraryToolHooks();
  RegisterServiceWindows([] { ShowRtfNotice(513, "", 0, ""); });
  CSetupDlg::SetSearchPageFactory([](wxWindow* parent, HWND notify) { return new CSetupSearchDlg(parent, notify); });
  CreateTasks();
  splitter_ = new ST_SplitterWnd(0);
  splitter_->SetProfileSection("MainSplitterWnd");
  const bool created = splitter_->CreatePanes(
      this, [this](wxWindow* parent, wxWindowID id) { return left_ = new CLeftView(parent, id); },
      [this](wxWindow* parent, wxWindowID id) { return right_ = new CRightView(parent, id); }, true);
  if (created) splitter_->LoadPaneSizes();
  return created;
}

bool CMainFrame::OnCreate() {
  wxStatusBar* status = CreateStatusBar(4);
  if (!status) return false;
  const int widths[] = {-1, 48, 48, 48};
  status->SetStatusWidths(4, widths);

  quickAccess_ = new CRibbonQuickAccessBar(this);
  quickAccess_->SetDropdownMenuMaker([this](int toolId) {
    return MakeDropdownMenu(toolId == CRibbonQuickAccessBar::kMenuToolId ? 0 : toolId);
  });
  ribbon_ = new CRibbonBar(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(quickAccess_, 0, wxEXPAND);
  sizer->Add(ribbon_, 0, wxEXPAND);
  sizer->Add(splitter_, 1, wxEXPAND);
  SetSizer(sizer);

  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
  Bind(wxEVT_MENU, &CMainFrame::OnMenuCommand, this);
  Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &CMainFrame::OnRibbonButton, this);
  Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &CMainFrame::OnRibbonDropdown, this);
  Bind(wxEVT_RIBBONPANEL_EXTBUTTON_ACTIVATED, &CMainFrame::OnRibbonOptionButton, this);
  Bind(wxEVT_RIBBONBAR_HELP_CLICK, &CMainFrame::OnRibbonHelp, this);
  Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
  Bind(wxEVT_RIBBONBAR_PAGE_CHANGED, &CMainFrame::OnRibbonPageChanged, this);

  SetAutomationHooks();
  ApplyTheme(RibbonTheme::CurrentTheme());
  RestorePlacement();
  LoadQuickAccessControls();
  CreateTips();
  CreateUsageRecord();
  if (const int stored = MainFrameViewState::Load(Platform::SettingsPath("userconfig.xml")).tabId; stored != 0)
    currentTabId_ = stored;
  SelectStoredTab();
  SaveUsageRecord();
  Layout();
  UpdateCommands();
  siblingTimer_.StartOnce(kSiblingProgramDelay);
  return true;
}

void CMainFrame::SetAutomationHooks() {
  // Other programs raise the window through the automation object, for
  // example a second start of the program.
  FvManagerHooks hooks;
  hooks.activateWindow = [this](HWND) {
    if (IsIconized()) Iconize(false);
    Raise();
  };
  // The frame stays enabled under a modal dialog on GTK: the dialogs are
  // counted instead.
  hooks.isWindowEnabled = [this](HWND) { return IsEnabled() && CModalDialogCount::Instance().Count() == 0; };
  hooks.setFocus = [this](HWND) { SetFocus(); };
  CFvManager::SetHooks(std::move(hooks));
}

void CMainFrame::RestorePlacement() {
  const Platform::Profile profile = AppProfile();
  const int display = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  const WindowRect workArea{area.x, area.y, area.width, area.height};
  if (const auto rect = WindowPlacement::Load(profile, WindowPlacement::kMainFrameSection)) {
    SetPlacement(WindowPlacement::FitToWorkArea(*rect, workArea));
    if (WindowPlacement::WasMaximized(*rect, workArea)) Maximize();
  } else {
    const wxSize client = GetClientSize();
    SetPlacement(WindowPlacement::CentreInWorkArea(client.x, client.y, workArea));
  }
}

// Under a window manager the frame's outer size is known only once the
// window is on the screen (its borders are the manager's), so a size set
// before that is a guess that grows or shrinks the window on every start.
// The client size is the window's own: it is what is stored and restored,
// with the outer top-left corner, which both directions measure alike.
WindowRect CMainFrame::GetPlacement() const {
  const wxPoint position = GetPosition();
  const wxSize client = GetClientSize();
  // A maximised window's corner lies under the manager's border, off the
  // screen: stored as it is, the next start would refuse it.
  if (IsMaximized()) return WindowRect{std::max(0, position.x), std::max(0, position.y), client.x, client.y};
  return WindowRect{position.x, position.y, client.x, client.y};
}

void CMainFrame::SetPlacement(const WindowRect& rect) {
  Move(rect.left, rect.top);
  SetClientSize(rect.width, rect.height);
}

void CMainFrame::LoadQuickAccessControls() {
  quickAccess_->SetQuickAccessControls(
      MainFrameViewState::Load(Platform::SettingsPath("userconfig.xml")).quickAccess);
}

void CMainFrame::SelectStoredTab() {
  // Selecting a tab from the program raises no change notification: the
  // frame switches the panes itself.
  if (ribbon_->SelectTab(currentTabId_)) OnRibbonTabChanged(currentTabId_);
}

int CMainFrame::GetCurRibbonTabId() const { return ribbon_ ? ribbon_->GetCurrentTabId() : 0; }

LRESULT CMainFrame::OnSelectRibbonTab(WPARAM tabId) {
  if (tabId < static_cast<WPARAM>(RibbonLayout::kFirstTab) || tabId > static_cast<WPARAM>(RibbonLayout::kLastTab))
    return -1;
  const int id = static_cast<int>(tabId);
  if (GetCurRibbonTabId() != id && ribbon_->SelectTab(id)) OnRibbonTabChanged(id);
  return 0;
}

void CMainFrame::OnRibbonTabChanged(int tabId) {
  if (tabId <= 0) return;
  // The full-text request tab has no navigation tree: the whole left pane
  // goes while it is current.
  if ((tabId == RibbonLayout::kFulltextTab) != (previousTabId_ == RibbonLayout::kFulltextTab))
    splitter_->TogglePane(0);
  left_->SwitchPage(tabId);
  right_->SwitchPage(tabId);
  previousTabId_ = currentTabId_ = tabId;
}

void CMainFrame::ApplyTheme(int theme) {
  RibbonTheme::SetCurrentTheme(theme);
  ribbon_->ApplyTheme(theme);
  AppProfile().WriteProfileInt(RibbonTheme::kProfileSection, RibbonTheme::kProfileEntry, theme);
  Refresh();
}

void CMainFrame::OnThemeCommand(int theme) {
  ApplyTheme(theme);
  BroadcastThemeChanged(this, theme);
}

void CMainFrame::BroadcastThemeChanged(wxWindow* window, int theme) {
  for (wxWindow* child : window->GetChildren()) {
    SendMessage(Platform::MessageWindow::FromWindow(child), WM_THEME_CHANGED, static_cast<WPARAM>(theme), 0);
    BroadcastThemeChanged(child, theme);
  }
}

LRESULT CMainFrame::OnOpenHandedFileMessage() {
  CFolivexApp* app = GetFolivexApp();
  if (!app || !app->GetSingleInstance()) return 0;
  CHandedFileImport target(this);
  OnOpenHandedFile(*app->GetSingleInstance(), target);
  return 1;
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = OnTaskMessage(message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_SELECT_RIBBON_TAB:
      return OnSelectRibbonTab(wParam);
    case WM_QUERY_STOP_TASKS:
      return OnQueryStopTasks();
    case WM_OPEN_HANDED_FILE:
      return OnOpenHandedFileMessage();
    case WM_COMMAND:
      return ExecuteCommand(static_cast<int>(wParam)) ? 1 : 0;
    default:
      return 0;
  }
}

CommandRouting::Chain CMainFrame::Chain() const {
  CommandRouting::Chain chain = CommandRouting::RegisteredWindowChain();
  chain.frameState = [this](int id) { return OwnCommandState(id); };
  chain.frameExecute = [this](int id) { return const_cast<CMainFrame*>(this)->ExecuteOwnCommand(id); };
  chain.applicationState = [](int id) {
    CFolivexApp* app = GetFolivexApp();
    return app ? app->CommandState(id) : std::nullopt;
  };
  chain.applicationExecute = [](int id) {
    CFolivexApp* app = GetFolivexApp();
    return app && app->OnCommand(id);
  };
  return chain;
}

std::optional<bool> CMainFrame::OwnCommandState(int commandId) const {
  if (commandId == CommandIds::kAdvancedSearch) return GetSysManager()->GetDatabase() != nullptr;
  if (commandId == CommandIds::kToggleAdvancedGroups) return true;
  if (commandId >= CommandIds::kThemeFirst && commandId <= CommandIds::kThemeLast) return true;
  if (SetupPageTable::IsSetupCommand(commandId)) return true;
  return TableCommandState(commandId);
}

bool CMainFrame::ExecuteOwnCommand(int commandId) {
  if (commandId == CommandIds::kAdvancedSearch) {
    CUseHabit::Instance().RecordUse("AdvancedSearch");
    RunAdvancedSearch(this);
    return true;
  }
  if (commandId == CommandIds::kToggleAdvancedGroups) {
    ribbon_->ToggleAdvancedGroups();
    Layout();
    return true;
  }
  if (commandId >= CommandIds::kThemeFirst && commandId <= CommandIds::kThemeLast) {
    OnThemeCommand(commandId);
    return true;
  }
  if (SetupPageTable::IsSetupCommand(commandId)) {
    RunSetupCommand(this, commandId);
    return true;
  }
  return ExecuteTableCommand(commandId);
}

bool CMainFrame::ExecuteCommand(int commandId) {
  if (!IsCommandEnabled(commandId)) return false;
  return CommandRouting::Execute(commandId, Chain());
}

bool CMainFrame::IsCommandEnabled(int commandId) const { return CommandRouting::IsEnabled(commandId, Chain()); }

void CMainFrame::SetCommandText(int commandId, const std::string& text) {
  if (ribbon_) ribbon_->SetCommandText(commandId, text);
}

void CMainFrame::NewDatabase() {
  CNewDataBaseDlg dialog(this);
  dialog.ShowModal();
}

void CMainFrame::OpenDatabaseFile(const std::string& path) {
  CAppDatabaseOpener(*GetSysManager(), GetRecentDatabases()).OpenDatabase(path);
}

void CMainFrame::UpdateCommands() {
  // Events that arrive while the states are asked start a new generation,
  // which the next idle time asks again.
  updatedGeneration_ = CommandRouting::StateGeneration();
  const CommandRouting::Chain chain = Chain();
  for (int id : ribbon_->GetCommands()) ribbon_->EnableCommand(id, CommandRouting::IsEnabled(id, chain));
  for (int id : quickAccess_->GetCommands()) {
    const bool enabled = CommandRouting::IsEnabled(id, chain);
    if (quickAccess_->GetToolEnabled(id) != enabled) quickAccess_->EnableTool(id, enabled);
  }
}

void CMainFrame::AppendMenuItems(wxMenu& menu, const std::vector<RibbonLayout::MenuItem>& items) {
  for (const RibbonLayout::MenuItem& item : items) {
    if (item.id == 0) {
      auto* sub = new wxMenu;
      AppendMenuItems(*sub, item.items);
      menu.AppendSubMenu(sub, Text(item.caption));
      continue;
    }
    const int menuItemId = kFirstMenuItem + static_cast<int>(menuCommands_.size());
    menuCommands_.push_back(item.id);
    const bool theme = item.id >= CommandIds::kThemeFirst && item.id <= CommandIds::kThemeLast;
    wxMenuItem* added = theme ? menu.AppendCheckItem(menuItemId, Text(item.caption))
                              : menu.Append(menuItemId, Text(item.caption));
    if (theme) added->Check(item.id == RibbonTheme::CurrentTheme());
    added->Enable(IsCommandEnabled(item.id));
  }
}

std::unique_ptr<wxMenu> CMainFrame::MakeDropdownMenu(int controlId) {
  std::vector<RibbonLayout::MenuItem> items;
  if (controlId == 0) {
    items = RibbonLayout::TabRowMenu();
  } else if (controlId == CommandIds::kOpenDatabase) {
    const CRecentFileList& recent = GetRecentDatabases().RecentFileList();
    std::vector<std::string> files;
    for (int i = 0; i < recent.GetSize(); ++i) files.push_back(recent[i]);
    std::error_code error;
    items = RibbonLayout::RecentDatabaseItems(files, std::filesystem::current_path(error));
  } else {
    items = RibbonLayout::DropdownItems(controlId);
  }
  menuCommands_.clear();
  auto menu = std::make_unique<wxMenu>();
  AppendMenuItems(*menu, items);
  return menu;
}

int CMainFrame::MenuItemCommand(int menuItemId) const {
  const int index = menuItemId - kFirstMenuItem;
  return index >= 0 && static_cast<std::size_t>(index) < menuCommands_.size()
             ? menuCommands_[static_cast<std::size_t>(index)]
             : 0;
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // Nothing a state depends on changes without an event: an idle program
  // asks nobody.
  if (updatedGeneration_ != CommandRouting::StateGeneration()) UpdateCommands();
}

void CMainFrame::OnMenuCommand(wxCommandEvent& event) {
  const int command = MenuItemCommand(event.GetId());
  if (ribbon_->IsGroupPopupOpen() && command != 0) {
    RunAfterGroupPopup(command);
    return;
  }
  if (!ExecuteCommand(command != 0 ? command : event.GetId())) event.Skip();
}

void CMainFrame::OnRibbonButton(wxRibbonButtonBarEvent& event) {
  if (ribbon_->IsGroupPopupOpen())
    RunAfterGroupPopup(event.GetId());
  else
    ExecuteCommand(event.GetId());
}

void CMainFrame::RunAfterGroupPopup(int commandId) {
  // A group's popup holds the group's buttons while it is open. A command
  // run from it at once asked its questions over the popup: the question's
  // modal run disabled the popup, the popup closed under the question as
  // the question took the keyboard, and its buttons went home still marked
  // insensitive by the toolkit, which nothing lifted once the popup was
  // gone. From then on the group's buttons took no click, in the next popup
  // and in the group laid out whole. The command waits until the click is
  // handled and the popup has given its buttons back.
  CallAfter([this, commandId] {
    ribbon_->CloseGroupPopups();
    ExecuteCommand(commandId);
  });
}

void CMainFrame::OnCharHook(wxKeyEvent& event) {
  FrameKeys::Key key;
  const int code = event.GetKeyCode();
  key.code = code == WXK_DELETE || code == WXK_NUMPAD_DELETE ? FrameKeys::kDelete : code;
  key.ctrl = event.ControlDown();
  key.shift = event.ShiftDown();
  key.alt = event.AltDown();
  bool takesText = false;
  for (wxWindow* window = wxWindow::FindFocus(); window && !takesText; window = window->GetParent())
    takesText = dynamic_cast<wxTextEntryBase*>(window) || dynamic_cast<wxWebView*>(window);
  const int command = FrameKeys::CommandOf(key, takesText);
  // A key acts on the view the user works in, never on another window that
  // would take the command (Delete in the feed tree deletes no records).
  CommandRouting::Chain chain = CommandRouting::RegisteredWindowChain();
  const int view = CommandRouting::ActiveView();
  const auto registered = chain.isRegistered;
  chain.isRegistered = [view, registered](int window) { return window == view && registered && registered(window); };
  if (command == 0 || view == 0 || !CommandRouting::IsEnabled(command, chain) ||
      !CommandRouting::Execute(command, chain))
    event.Skip();
}

void CMainFrame::OnRibbonDropdown(wxRibbonButtonBarEvent& event) {
  std::unique_ptr<wxMenu> menu = MakeDropdownMenu(event.GetId());
  if (menu->GetMenuItemCount() > 0) event.PopupMenu(menu.get());
}

void CMainFrame::OnRibbonOptionButton(wxRibbonPanelEvent&) { ExecuteCommand(CommandIds::kImportFilters); }

void CMainFrame::OnRibbonHelp(wxRibbonBarEvent&) { ExecuteCommand(CommandIds::kHelp); }

void CMainFrame::OnRibbonPageChanged(wxRibbonBarEvent& event) {
  if (event.GetPage()) OnRibbonTabChanged(event.GetPage()->GetId());
}

void CMainFrame::StoreViewState() {
  Platform::Profile profile = AppProfile();
  WindowPlacement::Save(profile, WindowPlacement::kMainFrameSection, GetPlacement());
  const bool secondRecordTab =
      SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), TCM_GETCURSEL) == 1;
  MainFrameViewState::Save(Platform::SettingsPath("userconfig.xml"), currentTabId_,
                           quickAccess_->GetQuickAccessControls(), secondRecordTab);
}

bool CMainFrame::SaveChangedRecord(bool mayCancel) {
  // The editor and the note windows ask and save; a save that did not store
  // keeps the program open with the change where it was typed, as 取消 does.
  const bool safe = MayLeaveShownRecord(mayCancel ? kLeaveClosing : kLeaveClosingForced);
  return safe || !mayCancel;
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // 取消 keeps the program open with the record as it is.
  if (!SaveChangedRecord(event.CanVeto())) {
    event.Veto();
    return;
  }
  if (OnQueryStopTasks() == 0 && event.CanVeto()) {
    event.Veto();
    return;
  }
  StoreViewState();
  CompleteUsageRecord();
  // An updater that replaces the program needs the auto-update server gone
  // as well; it is asked to quit, and whatever it answers the close goes on.
  // Without one, the usage statistics are handed to the server.
  const bool updating = Platform::IsProcessRunning("zedurura.exe");
  if (!updating) StartUsageUpload();
  if (updating && IsInstanceRunning(kUpdateServerInstance)) {
    if (IUnknown* server = GetSysManager()->GetUpdateManager(true)) {
      CComPtr<IAppManager> manager;
      if (SUCCEEDED(server->QueryInterface(&manager)) && manager) manager->Quit(0, "程序需要卸载，请求退出");
    }
  }
  // Programs that still hold the automation object must not keep the
  // program alive behind a closed window.
  ResetAutomationObjectCount();
  siblingTimer_.Stop();
  Destroy();
}
