#pragma once
// The row above the ribbon: the quick-access controls on the left (the
// commands userconfig.xml lists, 5203 with its drop-down of recent
// databases), the window's caption with the test-version mark in the middle
// (CXTPRibbonPaintManagerEx), and on the right the menu "菜单" and the buttons "软件推荐",
// "新手入门" and "Quillet微门户".
//
// Clicks reach the frame as menu events with the command id; a drop-down
// asks the frame for its menu (SetDropdownMenuMaker).

#include <functional>
#include <memory>
#include <vector>

#include <wx/toolbar.h>

class wxMenu;

class CRibbonQuickAccessBar : public wxToolBar {
 public:
  // The menu of a drop-down tool, made each time it opens.
  using MenuMaker = std::function<std::unique_ptr<wxMenu>(int toolId)>;
  // The tool that opens "菜单"; not a command.
  static constexpr int kMenuToolId = wxID_HIGHEST + 1;

  explicit CRibbonQuickAccessBar(wxWindow* parent);

  void SetDropdownMenuMaker(MenuMaker maker) { menuMaker_ = std::move(maker); }

  // Replaces the quick-access controls.
  void SetQuickAccessControls(const std::vector<int>& commandIds);
  // In bar order.
  const std::vector<int>& GetQuickAccessControls() const { return controls_; }

  // The commands of the bar, quick-access controls and buttons.
  std::vector<int> GetCommands() const;
  // Where the tool is on the screen (a feature tip points at it); an empty
  // rectangle when it is not on the bar or not shown.
  wxRect GetToolScreenRect(int toolId) const;

 private:
  void AddFixedTools();
  void OnDropdown(wxCommandEvent& event);
  void OnMenuTool(wxCommandEvent& event);
  void PopupAt(int toolId);

  std::vector<int> controls_;
  MenuMaker menuMaker_;
};
