#pragma once
// CMainFrame: the program's only top-level window. Above, the quick-access
// row and the ribbon with its seven tabs; below, the main splitter with the
// navigation pane (CLeftView) and the work pane (CRightView); at the bottom
// the status bar. A tab switch switches both panes to that tab's pages.
//
// Commands from the ribbon, its drop-downs and the quick-access row go to
// the registered window that owns their range, then to the frame's own
// table, then to the application (CommandRouting.h); at idle time the same
// order decides which of them are enabled.
//
// Registered as window 9 once its client area exists. Closing asks the
// background tasks first, then stores the window placement ("MainFrm"), the
// tab and quick-access controls (userconfig.xml); the splitters store their
// pane sizes as they are destroyed with the frame.

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "Folivex/core/ListenerToken.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/UndoRecord.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/shell/frame/WindowPlacement.h"
#include "Folivex/shell/tasks/MainFrameTasks.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/CommandStateWatch.h"
#include "Platform/MessageWindow.h"
#include "Platform/Variant.h"

class CBackworkTip;
class CLeftView;
class CRibbonBar;
class CRibbonQuickAccessBar;
class CTipDlg;
class CXmlDocument;
class CRightView;
class ST_SplitterWnd;
class wxMenu;
class wxRibbonBarEvent;
class wxRibbonButtonBarEvent;
class wxRibbonPanelEvent;

class CMainFrame : public wxFrame, public IMainFrameServices, private IMainFrameTaskUi {
 public:
  static constexpr const char* kTitle = "医学Folivex";

  CMainFrame();
  ~CMainFrame() override;

  // Creates the window with its panes, ribbon and bars, and restores its
  // placement, quick-access controls and tab. False when it cannot.
  bool LoadFrame();

  // The selected ribbon tab's id, 0 when none is selected.
  int GetCurRibbonTabId() const override;
  // WM_SELECT_RIBBON_TAB: -1 for a tab outside 11-17, else 0.
  LRESULT OnSelectRibbonTab(WPARAM tabId);
  void OnRibbonTabChanged(int tabId);
  // Shows the colour theme (1-8) and makes it the application's.
  void ApplyTheme(int theme);
  // May the background tasks be stopped: 1 when none is left running.
  LRESULT OnQueryStopTasks();
  // A second start handed over a file: import or refuse it.
  LRESULT OnOpenHandedFileMessage();

  // Background tasks and notices (MainFrameMessages.cpp): the task
  // messages, answered 0, and the corner notices' reports, answered 1.
  LRESULT OnTaskStarted(int kind, LPARAM lParam);
  LRESULT OnTaskFinished(int kind, LPARAM lParam);
  LRESULT OnTaskStop(int kind);
  LRESULT OnPopupNotify(WPARAM code, LPARAM lParam);
  CMainFrameTasks& GetTasks() { return *tasks_; }
  // The record of the last undoable library operation (UndoRecord.h).
  const UndoRecord& GetUndoRecord() const { return undo_; }

  bool ExecuteCommand(int commandId) override;
  bool IsCommandEnabled(int commandId) const override;
  void SetCommandText(int commandId, const std::string& text) override;
  void NewDatabase() override;
  void OpenDatabaseFile(const std::string& path) override;
  // Enables and disables the ribbon's and the bars' commands, asking their
  // owners. Idle time does it only when a state may have changed since
  // (CommandRouting::StateGeneration).
  void UpdateCommands();
  // The menu of a drop-down control: the recent databases of 5203, the
  // fixed lists of 1244 and 5008, and the menu "菜单" (0). Menu items
  // cannot carry the larger command ids: they are numbered from
  // kFirstMenuItem, and MenuItemCommand tells which command an item stands
  // for until the next menu is made.
  std::unique_ptr<wxMenu> MakeDropdownMenu(int controlId);
  int MenuItemCommand(int menuItemId) const;
  static constexpr int kFirstMenuItem = wxID_HIGHEST + 100;

  // Where the window is and how large, as stored in the profile: the outer
  // top-left corner and the client size (see the .cpp for why).
  WindowRect GetPlacement() const;
  void SetPlacement(const WindowRect& rect);

  CRibbonBar* GetRibbon() const { return ribbon_; }
  CRibbonQuickAccessBar* GetQuickAccessBar() const { return quickAccess_; }
  ST_SplitterWnd* GetMainSplitter() const { return splitter_; }
  CLeftView* GetLeftView() const { return left_; }
  CRightView* GetRightView() const { return right_; }

  // First-use tips and the usage record (MainFrameTips.cpp). Tips 1-3:
  // literature tab, search tab, browser search.
  void ShowFeatureTip(CXmlDocument& document, const char* group, CTipDlg* tip, int kind);
  void ShowTabTip();
  void ShowBrowserTip(std::function<std::optional<ScreenRect>()> anchor) override;
  void HideSearchTreeTip() override;
  // The ribbon's tab row was clicked (the page changed).
  LRESULT OnRibbonTabClick();
  // Where tip 1, 2 or 3 points now; nothing when its control is not there.
  std::optional<wxPoint> GetTipAnchor(int kind) const;
  CTipDlg* GetTip(int tip) const;

 private:
  bool OnCreateClient();
  bool OnCreate();
  void SetAutomationHooks();
  void RestorePlacement();
  void LoadQuickAccessControls();
  void SelectStoredTab();
  CommandRouting::Chain Chain() const;
  std::optional<bool> OwnCommandState(int commandId) const;
  bool ExecuteOwnCommand(int commandId);
  void OnThemeCommand(int theme);
  void BroadcastThemeChanged(wxWindow* window, int theme);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void StoreViewState();
  void CreateTips();
  std::optional<wxPoint> GetLiteratureTipAnchor(int index) const;
  void FollowTip(int tip);
  void OnMoveTips();
  void CreateUsageRecord();
  void CompleteUsageRecord();
  // Writes the usage record; a file that cannot be written is said once a run.
  void SaveUsageRecord();
  void StartUsageUpload();

  // MainFrameMessages.cpp
  void CreateTasks();
  void DestroyTasks();
  std::optional<LRESULT> OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnDatabaseClosing(IUserTable* database);
  void SetTaskState(int kind, int state) override;
  void ShowWorkTip(const std::string& text) override;
  bool AskYesNo(const std::string& question) override;
  void ShowError(const std::string& text, bool errorIcon) override;
  void ShowCountsNotice(int resourceId, int first, int second, const std::string& linkCommand,
                        const std::string& details) override;
  void ShowPlainNotice(int resourceId, int number, const std::string& details) override;
  bool WaitForThread(const std::shared_future<void>& done, std::uint32_t timeout) override;

  // MainFrameCommands.cpp: the frame's own command table.
  std::optional<bool> TableCommandState(int commandId) const;
  bool ExecuteTableCommand(int commandId);
  std::optional<bool> TreeImportState(int commandId) const;
  void OnCustomize();
  void OnReturnToWord();
  void OnInsertSelectedRecords();
  void OnCitationFormats();
  void OnManuscriptTemplate();
  void OnLiteratureTypes();
  void OnOpenLink(const std::string& address);
  void OnClientProgram();
  void OnDictionary();
  // MainFrameSearch.cpp: imports, online searches and the undo.
  void OnSpecialImport(const Variant& filterId);
  void OnSetImportFilter();
  void InternetSearch(const Variant& pluginId);
  void OnMeshSearch();
  void OnSearchPubmedMagazine();
  void OnUndo();

  void OnClose(wxCloseEvent& event);
  // Offers the record editor's and the note windows' unsaved changes for
  // saving; false when the close must not happen: the user cancelled, or 是
  // did not store (both only where the close may be refused).
  bool SaveChangedRecord(bool mayCancel);
  void OnIdle(wxIdleEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
  void OnRibbonButton(wxRibbonButtonBarEvent& event);
  void RunAfterGroupPopup(int commandId);
  // The frame's key table.
  void OnCharHook(wxKeyEvent& event);
  void OnRibbonDropdown(wxRibbonButtonBarEvent& event);
  void OnRibbonOptionButton(wxRibbonPanelEvent& event);
  void OnRibbonHelp(wxRibbonBarEvent& event);
  void OnRibbonPageChanged(wxRibbonBarEvent& event);

  ST_SplitterWnd* splitter_ = nullptr;
  CLeftView* left_ = nullptr;
  CRightView* right_ = nullptr;
  CRibbonBar* ribbon_ = nullptr;
  CRibbonQuickAccessBar* quickAccess_ = nullptr;
  void AppendMenuItems(wxMenu& menu, const std::vector<RibbonLayout::MenuItem>& items);

  std::vector<int> menuCommands_;
  int previousTabId_ = 0;
  int currentTabId_ = 11;
  wxTimer siblingTimer_;
  std::array<CTipDlg*, 3> tips_{};
  // The browser page's folder box the browser tip points at.
  std::function<std::optional<ScreenRect>()> browserTipAnchor_;
  wxTimer tipTimer_;
  std::unique_ptr<Platform::MessageWindow> messages_;

  std::unique_ptr<CMainFrameTasks> tasks_;
  CBackworkTip* tip_ = nullptr;
  UndoRecord undo_;
  // Whether the outside search components are registered, asked once.
  mutable std::optional<bool> meshRegistered_;
  mutable std::optional<bool> journalRegistered_;
  // Whether the word-processor channel could be opened, and when that was
  // looked at: the ribbon asks at every idle time, the channel is looked at
  // once a second.
  mutable bool wordChannelOpen_ = false;
  mutable std::chrono::steady_clock::time_point wordChannelChecked_;
  ListenerToken databaseClosing_;
  std::unique_ptr<CommandStateWatch> stateWatch_ = std::make_unique<CommandStateWatch>();
  std::uint64_t updatedGeneration_ = 0;
  bool usageWriteReported_ = false;
};
