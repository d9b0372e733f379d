#pragma once
// What the main window's ribbon holds: seven tabs (ids 11-17) with their
// groups and controls, the drop-down lists, and the menu and buttons at the
// right of the tab row. The frame builds its ribbon from this table; the
// ids are the commands of CommandIds.h and the tab ids are stored in
// userconfig.xml ("TABRIBBONID") and sent by the automation object
// (WM_SELECT_RIBBON_TAB), so neither may change.

#include <filesystem>
#include <string>
#include <vector>

namespace RibbonLayout {

inline constexpr int kFirstTab = 11;
inline constexpr int kLastTab = 17;
// "全文求助": the frame hides its left pane while this tab is current.
inline constexpr int kFulltextTab = 15;

enum class ControlKind {
  kButton,
  kSplitButton,     // a button with a drop-down beside it
  kDropdownButton,  // a button that only opens its drop-down
};

enum class ControlStyle {
  kAutomatic,      // the ribbon chooses the size
  kCaptionBelow,   // large icon, caption below
  kCaptionBeside,  // small icon, caption beside it
  kIconOnly,
};

struct Control {
  int id;
  std::string caption;
  ControlKind kind = ControlKind::kButton;
  ControlStyle style = ControlStyle::kAutomatic;
};

struct Group {
  // The group's number, or 0 for a group added by its caption only.
  int id;
  std::string caption;
  std::vector<Control> controls;
  // The command of the group's option button, 0 for none.
  int optionCommand = 0;
};

struct Tab {
  int id;
  std::string caption;
  std::vector<Group> groups;
};

struct MenuItem {
  int id;  // 0 for a sub-menu
  std::string caption;
  std::vector<MenuItem> items;
};

// The tabs in their order.
const std::vector<Tab>& Tabs();

// Tab 11's collapse group (index 5, caption ">>" or "<<") and the three
// groups it shows and hides (indexes 6-8: "云备份", "题录高级管理",
// "数据库操作").
inline constexpr std::size_t kCollapseGroupIndex = 5;
inline constexpr std::size_t kAdvancedGroupFirst = 6;
inline constexpr std::size_t kAdvancedGroupLast = 8;
inline constexpr const char* kAdvancedGroupsShownCaption = "<<";
inline constexpr const char* kAdvancedGroupsHiddenCaption = ">>";
inline constexpr const char* kCollapseTooltip = "显示/隐藏高级功能";

// The fixed drop-down of a control (1244 the custom marks, 5008 batch edit
// and replace); empty for none. 5203's list is the recent databases, made
// each time it opens.
std::vector<MenuItem> DropdownItems(int controlId);

// The drop-down of 5203: the recent databases, entry n as command
// 57616 + n, at most 16, empty entries left out. A database below the
// current folder is named relative to it; a name longer than 60 characters
// keeps its beginning and its file name around "...".
std::vector<MenuItem> RecentDatabaseItems(const std::vector<std::string>& files,
                                          const std::filesystem::path& currentFolder);

// The menu "菜单" at the right of the tab row, and the icon-only buttons
// beside it (the help button 57670 comes last, on the ribbon itself).
inline constexpr const char* kMenuCaption = "菜单";
const std::vector<MenuItem>& TabRowMenu();
const std::vector<Control>& TabRowButtons();

// The caption of a command wherever the ribbon or its menus hold it; empty
// for an unknown id. The quick-access bar shows its controls by it.
std::string CaptionOf(int commandId);

}  // namespace RibbonLayout
