#include "Folivex/library/folders/FolderTreeMenus.h"

#include <wx/menu.h>

#include <algorithm>

namespace {

constexpr int kFirstItemId = wxID_HIGHEST + 300;

void Append(wxMenu& menu, int id, const char* text) { menu.Append(FolderMenuItemId(id), wxString::FromUTF8(text)); }

std::unique_ptr<wxMenu> MenuPop() {
  auto menu = std::make_unique<wxMenu>();
  auto* create = new wxMenu;
  Append(*create, FolderCommand::kNewChild, "下级目录");
  Append(*create, FolderCommand::kNewSibling, "同级目录");
  menu->AppendSubMenu(create, wxString::FromUTF8("新建(&N)"));
  menu->AppendSeparator();
  Append(*menu, FolderCommand::kCopy, "复制(&C)");
  Append(*menu, FolderCommand::kCut, "剪切(&T)");
  Append(*menu, FolderCommand::kPaste, "粘贴(&P)");
  // The toolkit would name the Delete key in English beside it: the key
  // works all the same (the tree's own key handling), unnamed.
  Append(*menu, FolderCommand::kDelete, "删除(&D)");
  menu->AppendSeparator();
  Append(*menu, FolderCommand::kRename, "重命名(&R)\tF2");
  Append(*menu, FolderCommand::kRefresh, "刷新(&F)\tF5");
  menu->AppendSeparator();
  Append(*menu, FolderCommand::kImport, "导入(&I)...");
  Append(*menu, FolderCommand::kExport, "导出(&E)...");
  menu->AppendSeparator();
  auto* order = new wxMenu;
  Append(*order, FolderCommand::kMoveFirst, "移到首位");
  Append(*order, FolderCommand::kMoveUp, "向上移动");
  Append(*order, FolderCommand::kMoveDown, "向下移动");
  Append(*order, FolderCommand::kMoveLast, "移到末位");
  order->AppendSeparator();
  Append(*order, FolderCommand::kSortAscending, "同级升序A-Z");
  Append(*order, FolderCommand::kSortDescending, "同级降序Z-A");
  menu->AppendSubMenu(order, wxString::FromUTF8("排序"));
  Append(*menu, FolderCommand::kProperties, "属性(&P)");
  return menu;
}

std::unique_ptr<wxMenu> RecycleBin() {
  auto menu = std::make_unique<wxMenu>();
  Append(*menu, FolderCommand::kRecycleClear, "清空回收站");
  Append(*menu, FolderCommand::kRestoreAll, "还原所有");
  Append(*menu, FolderCommand::kRestoreCurrent, "还原当前");
  Append(*menu, FolderCommand::kDelete, "删除");
  return menu;
}

std::unique_ptr<wxMenu> SearchPolicy() {
  auto menu = std::make_unique<wxMenu>();
  Append(*menu, FolderCommand::kAddStrategy, "添加检索策略");
  Append(*menu, FolderCommand::kEditStrategy, "修改检索策略");
  Append(*menu, FolderCommand::kDeleteStrategy, "删除检索策略");
  Append(*menu, FolderCommand::kRunStrategy, "执行检索");
  return menu;
}

}  // namespace

int FolderMenuItemId(int command) {
  const auto& all = FolderCommand::All();
  const auto found = std::find(all.begin(), all.end(), command);
  return found == all.end() ? wxID_NONE : kFirstItemId + static_cast<int>(found - all.begin());
}

int FolderMenuItemCommand(int itemId) {
  const auto& all = FolderCommand::All();
  const int index = itemId - kFirstItemId;
  return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)] : 0;
}

int FirstFolderMenuItemId() { return kFirstItemId; }
int LastFolderMenuItemId() { return kFirstItemId + static_cast<int>(FolderCommand::All().size()) - 1; }

std::unique_ptr<wxMenu> MakeFolderTreeMenu(const FolderMenuChoice& choice) {
  std::unique_ptr<wxMenu> menu;
  switch (choice.menu) {
    case FolderMenuChoice::kMenuPop: menu = MenuPop(); break;
    case FolderMenuChoice::kRecycleBin: menu = RecycleBin(); break;
    case FolderMenuChoice::kSearchPolicy: menu = SearchPolicy(); break;
    case FolderMenuChoice::kNoMenu: return nullptr;
  }
  for (const int position : choice.removedPositions)
    if (wxMenuItem* item = menu->FindItemByPosition(static_cast<size_t>(position))) menu->Destroy(item);
  return menu;
}
