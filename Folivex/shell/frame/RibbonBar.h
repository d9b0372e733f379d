#pragma once
// CRibbonBar: the main window's ribbon, built from RibbonLayout: seven tabs
// with their groups and buttons, the option button of "导入导出", the
// collapse group that shows and hides the advanced groups of the first tab,
// and the help button. The colour theme becomes its colour scheme.
//
// Clicks reach the frame as the ribbon's command events with the command
// id; which buttons are enabled is the frame's to say (EnableCommand).

#include <map>
#include <string>
#include <vector>

#include <wx/ribbon/bar.h>

class wxRibbonButtonBar;
class wxRibbonPanel;

class CRibbonBar : public wxRibbonBar {
 public:
  explicit CRibbonBar(wxWindow* parent);

  // The id of the selected tab (11-17); 0 when none is selected.
  int GetCurrentTabId() const;
  // The index of the tab with that id, -1 for none.
  int IndexOfTab(int tabId) const;
  // Selects the tab without a change notification; false for an unknown id.
  bool SelectTab(int tabId);

  // Shows or hides the last three groups of the first tab; the collapse
  // group's caption says what a click will do (">>" shows, "<<" hides).
  void ToggleAdvancedGroups();
  bool AreAdvancedGroupsShown() const { return advancedShown_; }
  // The caption of group `index` of the tab.
  std::string GetGroupCaption(int tabId, std::size_t index) const;
  // Whether the group is on its tab (the advanced groups leave it when hidden).
  bool IsGroupShown(int tabId, std::size_t index) const;

  void ApplyTheme(int theme);

  // The commands of the ribbon's buttons, in tab and group order.
  const std::vector<int>& GetCommands() const { return commands_; }
  bool HasCommand(int commandId) const { return bars_.contains(commandId); }
  void EnableCommand(int commandId, bool enable);
  bool IsCommandEnabled(int commandId) const;
  // A button whose caption says what it will do ("设置密码"/"更改密码").
  void SetCommandText(int commandId, const std::string& text);
  // The caption SetCommandText gave; empty before.
  std::string GetCommandText(int commandId) const;

  // Where a button or a group is on the screen, for the feature tips that
  // point at them; an empty rectangle while it is not on the screen.
  wxRect GetCommandScreenRect(int commandId) const;
  wxRect GetGroupScreenRect(int tabId, std::size_t index) const;
  wxRect GetTabScreenRect(int tabId) const;

  // Makes the bar forget the pointer over it: no button lit, no tip shown.
  static void ForgetPointer(wxRibbonButtonBar& bar);

  // A group without room of its own opens as a popup window that borrows
  // the group's buttons while it is open.
  bool IsGroupPopupOpen() const;
  void CloseGroupPopups();

 private:
  struct TabPanels {
    int tabId;
    std::vector<wxRibbonPanel*> panels;
  };

  void Build();
  void SetCollapseCaption(const char* caption);
  wxRibbonPanel* FindPanel(int tabId, std::size_t index) const;

  std::vector<TabPanels> tabs_;
  std::map<int, wxRibbonButtonBar*> bars_;
  std::map<int, bool> enabled_;
  std::vector<int> commands_;
  std::map<int, std::string> texts_;
  // Hidden groups wait here, off the tab, so that the tab closes up.
  wxWindow* parking_ = nullptr;
  bool advancedShown_ = true;
};
