#include "Folivex/library/folders/FolderTreeMenus.h"

#include <wx/menu.h>

#include <algorithm>

namespace {

using namespace FolderCommand;

constexpr int kFirstItemId = wxID_HIGHEST + 300;

void Append(wxMenu& menu, int id, const char* text) { menu.Append(FolderMenuItemId(id), wxString::FromUTF8(text)); }

std::unique_ptr<wxMenu> MenuPop() {
  auto menu = std::make_unique<wxMenu>();
  auto* create = new wxMenu;
  Append(*create, kNewChild, "下级目录");
  Append(*create, kNewSibling, "同级目录");
  menu->AppendSubMenu(create, wxString::FromUTF8("新建(&N)"));
  menu->AppendSeparator();
  Append(*menu, kCopy, "复制(&C)");
  Append(*menu, kCut, "剪切(&T)");
  Append(*menu, kPaste, "粘贴(&P)");
  Append(*menu, kDelete, "删除(&D)\tDel");
  menu->AppendSeparator();
  Append(*menu, kRename, "重命名(&R)\tF2");
  Append(*menu, kRefresh, "刷新(&F)\tF5");
  menu->AppendSeparator();
  Append(*menu, kImport, "导入(&I)...");
  Append(*menu, kExport, "导出(&E)...");
  menu->AppendSeparator();
  auto* order = new wxMenu;
  Append(*order, kMoveFirst, "移到首位");
  Append(*order, kMoveUp, "向上移动");
  Append(*order, kMoveDown, "向下移动");
  Append(*order, kMoveLast, "移到末位");
  order->AppendSeparator();
  Append(*order, kSortAscending, "同级升序A-Z");
  Append(*order, kSortDescending, "同级降序Z-A");
  menu->AppendSubMenu(order, wxString::FromUTF8("排序"));
  Append(*menu, kProperties, "属性(&P)");
  return menu;
}

std::unique_ptr<wxMenu> RecycleBin() {
  auto menu = std::make_unique<wxMenu>();
  Append(*menu, kRecycleClear, "清空回收站");
  Append(*menu, kRestoreAll, "还原所有");
  Append(*menu, kRestoreCurrent, "还原当前");
  Append(*menu, kDelete, "删除");
  return menu;
}

std::unique_ptr<wxMenu> SearchPolicy() {
  auto menu = std::make_unique<wxMenu>();
  Append(*menu, kAddStrategy, "添加检索策略");
  Append(*menu, kEditStrategy, "修改检索策略");
  Append(*menu, kDeleteStrategy, "删除检索策略");
  Append(*menu, kRunStrategy, "执行检索");
  return menu;
}

}  // namespace

int FolderMenuItemId(int command) {
  const auto& all = All();
  const auto found = std::find(all.begin(), all.end(), command);
  return found == all.end() ? wxID_NONE : kFirstItemId + static_cast<int>(found - all.begin());
}

int FolderMenuItemCommand(int itemId) {
  const auto& all = All();
  const int index = itemId - kFirstItemId;
  return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)] : 0;
}

int FirstFolderMenuItemId() { return kFirstItemId; }
int LastFolderMenuItemId() { return kFirstItemId + static_cast<int>(All().size()) - 1; }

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
