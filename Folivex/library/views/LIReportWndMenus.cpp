// The literature list's context menus, its column sort and chooser, the
// multi-column sort and the double click on the abstract icon.
#include "FolIO/ILIFolder.h"
#include "SRC/WxText.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/records/ListEditRules.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/library/views/LiteratureSortDlg.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"

#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include <filesystem>

#include <sys/stat.h>

using namespace ListCommandIds;

namespace {

int RibbonTab() {
  const IMainFrameServices* frame = GetMainFrameServices();
  return frame ? frame->GetCurRibbonTabId() : 11;
}

}  // namespace

wxMenuItem* CLIReportWnd::AddItem(wxMenu& menu, int command, const wxString& text) {
  // The toolkit's item ids stop below 32767; the commands' numbers go
  // beyond, so an item carries its place in the menu's command list.
  menuCommands_.push_back(command);
  return menu.Append(static_cast<int>(menuCommands_.size()), text);
}

int CLIReportWnd::MenuCommand(int itemId) const {
  if (itemId < 1 || itemId > static_cast<int>(menuCommands_.size())) return 0;
  return menuCommands_[static_cast<std::size_t>(itemId - 1)];
}

wxMenu* CLIReportWnd::BuildRecordMenu(bool recycleBin) {
  menuCommands_.clear();
  auto* menu = new wxMenu;
  if (recycleBin) {
    AddItem(*menu, kRestore, Text("还原(&R)"));
    AddItem(*menu, kMenuCut, Text("剪切(&X)"));
    AddItem(*menu, kMenuDelete, Text("删除(&D)"));
    AddItem(*menu, kEmptyRecycleBin, Text("清空回收站(&C)"));
    return menu;
  }
  AddItem(*menu, kNewRecord, Text("新建(&N)"));
  menu->AppendSeparator();
  AddItem(*menu, kCopy, Text("复制(&C)"));
  AddItem(*menu, kCut, Text("剪切(&X)"));
  AddItem(*menu, kPaste, Text("粘贴(&V)"));
  AddItem(*menu, kDelete, Text("删除(&D)"));
  // The list takes Ctrl+Delete itself; a key beside the item would be drawn
  // with the toolkit's English key names.
  AddItem(*menu, kDeleteFromAllFolders, Text("从所有文件夹删除"));
  menu->AppendSeparator();
  AddItem(*menu, kPdfUpdate, Text("PDF智能更新"));
  auto* update = new wxMenu;
  AddItem(*update, kAutoUpdate, Text("自动更新"));
  AddItem(*update, kPubMedUpdate, Text("PubMed手动更新"));
  AddItem(*update, kCnkiUpdate, Text("CNKI手动更新"));
  AddItem(*update, kWanfangUpdate, Text("万方手动更新"));
  AddItem(*update, kPerioscanUpdate, Text("Perioscan手动更新"));
  menu->AppendSubMenu(update, Text("题录检索更新"));
  AddItem(*menu, 5004, Text("查重/除重(&R)"));
  AddItem(*menu, kAdvancedSort, Text("排序(&S)"));
  AddItem(*menu, kInsertCitations, Text("插入选中的引文(&W)"));
  menu->AppendSeparator();
  AddItem(*menu, kImport, Text("导入"));
  AddItem(*menu, kExport, Text("导出"));
  menu->AppendSeparator();
  AddItem(*menu, kSelectAll, Text("全部选择"));
  AddItem(*menu, kInvertSelection, Text("反向选择"));
  AddItem(*menu, kLinkToFolder, Text("链接到文件夹"));
  AddItem(*menu, kMoveToFolder, Text("移动到文件夹"));
  menu->AppendSeparator();
  AddItem(*menu, kFulltextRequest, Text("全文求助"));
  AddItem(*menu, kDownloadFulltext, Text("下载全文"));
  menu->AppendSeparator();
  auto* favourite = new wxMenu;
  AddItem(*favourite, kFavourite, Text("收藏"));
  AddItem(*favourite, kCancelFavourite, Text("取消收藏"));
  menu->AppendSubMenu(favourite, Text("收藏"));
  menu->AppendSeparator();
  auto* types = new wxMenu;
  menuTypes_.clear();
  CComPtr<ITemplates> templates = GetSysManager()->m_pTemplates;
  std::int32_t count = 0;
  if (templates) ThrowIfFailed(templates->GetCount(&count));
  const bool typesEnabled = IsLoaded() && GetSelectedItemCount() > 0;
  for (std::int32_t i = 0; i < count && kTypeFirst + i <= kTypeLast; ++i) {
    CComPtr<ITemplate> item;
    ThrowIfFailed(templates->GetItem(Variant(i), &item));
    std::string name;
    GUID guid{};
    ThrowIfFailed(item->GetName(&name));
    ThrowIfFailed(item->GetGuid(&guid));
    AddItem(*types, kTypeFirst + i, wxString::FromUTF8(name))->Enable(typesEnabled);
    menuTypes_.push_back(guid);
  }
  menu->AppendSubMenu(types, Text("更改文献类型"));
  auto* status = new wxMenu;
  AddItem(*status, kMarkEssence, Text("精华"));
  AddItem(*status, kMarkRead, Text("已读"));
  AddItem(*status, kMarkUnread, Text("未读"));
  menu->AppendSubMenu(status, Text("更改阅读状态"));
  auto* marks = new wxMenu;
  for (int i = 0; i < 5; ++i) {
    const std::string& name = readMarks_[static_cast<std::size_t>(i)];
    static const char* const kDefaults[] = {"自定义标记一", "自定义标记二", "自定义标记三", "自定义标记四",
                                            "自定义标记五"};
    AddItem(*marks, kCustomMarkFirst + i, wxString::FromUTF8(name.empty() ? kDefaults[i] : name.c_str()));
  }
  AddItem(*marks, kClearCustomMarks, Text("清除自定义标记"));
  menu->AppendSubMenu(marks, Text("更改自定义标记"));
  AddItem(*menu, 5011, Text("更改分类标签"));
  if (RibbonTab() == 13 || RibbonTab() == 14) menu->Destroy(menu->FindItemByPosition(9));
  return menu;
}

void CLIReportWnd::EnableMenuItems(wxMenu& menu) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu()) {
      EnableMenuItems(*item->GetSubMenu());
      continue;
    }
    if (item->IsSeparator()) continue;
    const int id = MenuCommand(item->GetId());
    if (id == 0 || (id >= kTypeFirst && id <= kTypeLast)) continue;
    // The routing chain decides as the ribbon does: the list first, then
    // the tools' windows and the frame.
    const LRESULT own = OnUpdateCommand(id);
    if (own != 0) {
      item->Enable(own == kCommandEnabled);
      continue;
    }
    const IMainFrameServices* frame = GetMainFrameServices();
    item->Enable(frame && frame->IsCommandEnabled(id));
  }
}

void CLIReportWnd::OnListRClick(const wxPoint& point) {
  CatchAtSite(CATCH_SITE(this), [&] {
    const int tab = RibbonTab();
    if (tab != 11 && tab != 13 && tab != 14) return;
    const std::int32_t source = GetSourceNodeCode();
    if (source == 1) return;
    std::unique_ptr<wxMenu> menu(BuildRecordMenu(source == 99));
    snapshot_.reset();
    EnableMenuItems(*menu);
    const int item = GetPopupMenuSelectionFromUser(*menu, point);
    snapshot_.reset();
    const int chosen = item == wxID_NONE ? 0 : MenuCommand(item);
    if (chosen == 0) return;
    if (chosen >= kTypeFirst && chosen < kTypeFirst + static_cast<int>(menuTypes_.size())) {
      if (GetSelectedItemCount() > 0) ChangeLiteratureType(menuTypes_[static_cast<std::size_t>(chosen - kTypeFirst)]);
      return;
    }
    if (!OnCommand(chosen)) {
      if (IMainFrameServices* frame = GetMainFrameServices()) frame->ExecuteCommand(chosen);
    }
  });
}

// --- columns -----------------------------------------------------------------

void CLIReportWnd::OnColumnclick(int column) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    const int field = columns_[static_cast<std::size_t>(column)];
    if (field == kNumberColumn || GetShownCount() == 0) return;
    const RowSortKey current = GetCurrentSort();
    const bool ascending = !(current.fieldId == field && current.ascending);
    const int focused = GetFocusedRow();
    refocusAfterSort_ = focused >= 0 && GetItemState(focused, wxLIST_STATE_SELECTED) ? GetRecordId(focused) : -1;
    const std::int32_t source = GetSourceNodeCode();
    if (field >= 0 && source != 0) {
      CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
      VARIANT_BOOL special = VARIANT_TRUE;
      if (database && SUCCEEDED(database->IsSpecialFolder(source, &special)) && special == VARIANT_FALSE) {
        CComPtr<ILIFolder> folder;
        ThrowIfFailed(database->GetFolder(source, &folder), IUserTable::kIID);
        const auto name = GetFieldNameById(field);
        if (folder)
          ThrowIfFailed(folder->PutSortText(ListEditRules::FolderSortText(field, std::string(name.value_or("")), ascending)),
                        ILIFolder::kIID);
      }
    }
    SortWaiting([&] { SortBy(field, ascending); });
    ShowSortColumn(GetCurrentSort());
  });
}

void CLIReportWnd::AfterSort() {
  SetItemCount(GetShownCount());
  Refresh();
  // The current record's row is where the sort put it, and a click there
  // shows nothing new.
  orderSeen_ = GetOrderChanges();
  if (currentRow_ >= 0 && currentRecord_ != 0) currentRow_ = FindRowIndex(currentRecord_);
  firstRowShown_ = false;
  if (refocusAfterSort_ < 0) return;
  const int row = FindRowIndex(refocusAfterSort_);
  refocusAfterSort_ = -1;
  if (row >= 0) FocusRow(row);
}

void CLIReportWnd::OnAdvancedSort() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CLiteratureSortDlg dialog(this);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::vector<RowSortKey> keys = dialog.GetKeys();
    if (keys.empty()) return;
    const int focused = GetFocusedRow();
    refocusAfterSort_ = focused >= 0 && GetItemState(focused, wxLIST_STATE_SELECTED) ? GetRecordId(focused) : -1;
    SortWaiting([&] { SortCurrentList(keys); });
    // The list is no longer sorted by one column.
    RemoveSortIndicator();
  });
}

void CLIReportWnd::OnColumnRClick(const wxPoint& point) {
  CatchAtSite(CATCH_SITE(this), [&] {
    SaveDisplayInfo();
    CFieldList& list = GetOperateConfig().GetFieldList();
    auto& fields = list.GetFields();
    wxMenu menu;
    auto* more = new wxMenu;
    for (const tagFieldInfo& field : fields) {
      wxMenu& target = field.Main ? menu : *more;
      target.AppendCheckItem(field.FieldId, wxString::FromUTF8(field.Caption))->Check(field.Display);
    }
    menu.AppendSubMenu(more, Text("更多..."));
    const int chosen = GetPopupMenuSelectionFromUser(menu, point);
    for (tagFieldInfo& field : fields)
      if (field.FieldId == chosen) field.Display = !field.Display;
    tagLiteratureList header;
    GetOperateConfig().GetLiteratureList(header);
    ReinitColumn(header.Num, header.ReadMark, header.Abstract);
  });
}

void CLIReportWnd::AfterHeaderResized(std::optional<int> column) {
  std::vector<int> widths;
  std::vector<bool> visible;
  for (int i = 0; i < GetColumnCount(); ++i) {
    widths.push_back(GetColumnWidth(i));
    visible.push_back(GetColumnWidth(i) > 0);
  }
  fills_.resize(widths.size(), 0);
  // A column resized since the last fit (by the user's drag or the digits'
  // minimum) has a width of its own: nothing of it is the fit's any more.
  for (std::size_t i = 0; i < widths.size(); ++i)
    if (i >= fitted_.size() || widths[i] != fitted_[i]) fills_[i] = 0;
  // The list's client area is what the rows can show: the list less its
  // vertical scroll bar while that shows. The rows' window takes that width
  // only once the list has laid itself out.
  const int width = GetClientSize().GetWidth();
  fittedWidth_ = width;
  const auto fitted = ListEditRules::AfterHeaderResized(widths, visible, column, width, &fills_);
  for (std::size_t i = 0; i < fitted.size(); ++i)
    if (fitted[i] != widths[i]) SetColumnWidth(static_cast<int>(i), fitted[i]);
  fitted_ = fitted;
}

void CLIReportWnd::OnSizeFit(wxSizeEvent& event) {
  event.Skip();
  // The columns end at the rows' right edge whatever the list's width, also
  // when the vertical scroll bar comes or goes (its own place narrows the
  // client area). Fitted before the list lays its rows out for the new
  // width, so the old, wider columns never bring a horizontal bar meanwhile.
  FitToClientWidth();
}

void CLIReportWnd::FitToClientWidth() {
  if (GetClientSize().x != fittedWidth_) AfterHeaderResized(std::nullopt);
}

int CLIReportWnd::UserColumnWidth(int column) const {
  const int width = GetColumnWidth(column);
  const auto i = static_cast<std::size_t>(column);
  return i < fitted_.size() && i < fills_.size() && width == fitted_[i] ? width - fills_[i] : width;
}

// --- the abstract icon ---------------------------------------------------------

void CLIReportWnd::OnListDblClick(int row, int column) {
  CatchAtSite(CATCH_SITE(this), [&] {
    if (row < 0 || column < 0 || column >= static_cast<int>(columns_.size())) return;
    if (columns_[static_cast<std::size_t>(column)] != kAbstractIconField) return;
    const LiteratureRow* shown = GetRow(row);
    if (!shown) return;
    {
      const auto guard = Lock();
      if (!(shown->Flags & kRowFullText)) return;
    }
    CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) return;
    CComPtr<ILIRecord> record;
    ThrowIfFailed(database->GetRecord(GetRecordId(row), nullptr, &record), IUserTable::kIID);
    CComPtr<IUnknownCollection> adjuncts;
    if (!record || FAILED(record->GetAdjuncts(&adjuncts)) || !adjuncts) return;
    std::int32_t count = 0;
    ThrowIfFailed(adjuncts->get_Count(&count));
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      ThrowIfFailed(adjuncts->get_Item(i, &item));
      CComPtr<ILIAdjunct> adjunct;
      if (!item || FAILED(item->QueryInterface(ILIAdjunct::kIID, reinterpret_cast<void**>(&adjunct)))) continue;
      std::int32_t kind = 0;
      std::string path;
      adjunct->GetKind(&kind);
      adjunct->GetLink(&path);
      if ((kind & 0x0F) != 1 || path.empty()) continue;
      OpenFullTextFile(path);
      return;
    }
  });
}

void CLIReportWnd::OpenFullTextFile(const std::string& path) {
  // A stored path is the database's word: it may name a program or a
  // folder. Only a document is handed to the desktop.
  struct stat info {};
  const bool regular = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const bool executable = regular && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  if (!regular || executable) {
    ShowMessageBox("", "无法打开全文文件：" + path, "", this, kCaptionError, MB_OK | MB_ICONERROR);
    return;
  }
  wxLaunchDefaultApplication(wxString::FromUTF8(path));
}
