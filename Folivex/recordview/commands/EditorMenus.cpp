/*
 * Runs the list commands of the record page: it finds the field and entry that the page names by
 * id, shows the menu, and carries out the choice on the control's record data. A change follows a
 * fixed path: values are set on the item, a script call brings the page into line, and the control
 * is marked modified. Entries are not removed on deletion but flagged "Delete", so code that
 * counts or lists them must look at that flag. Dialogs, warnings and the current record come from
 * the host, and folders are shown by messages to other windows.
 */
#include "Folivex/recordview/commands/EditorMenus.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <json/value.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/recordview/commands/EditorMenuRules.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Platform/ComError.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"
#include "SRC/FreeFileDownload.h"
#include "SRC/TraceLog.h"
#include "SRC/VariantToString.h"

namespace {

using namespace EditorMenuRules;

// The literature page of the ribbon, where the folder tree is.
constexpr WPARAM kLiteratureRibbonTab = 11;
constexpr std::int32_t kAccessNumberField = 51;

// A failed read throws, so the helpers built on this one never mistake a failure for an empty
// value.
Variant ValueOf(IEditorItem& item, const char* name) {
  Variant value;
  ThrowIfFailed(item.GetValue(name, &value), IEditorItem::kIID);
  return value;
}

std::string TextOf(IEditorItem& item, const char* name) { return VariantToString(ValueOf(item, name)); }

// A value that does not convert to a boolean counts as false, so an entry without a usable
// "Delete" flag is treated as present.
bool IsTrue(IEditorItem& item, const char* name) { return ValueOf(item, name).ToBool().value_or(false); }

std::string IdOf(IEditorItem& item) {
  std::string id;
  ThrowIfFailed(item.GetId(&id), IEditorItem::kIID);
  return id;
}

// Lenient where ValueOf is strict: a null list or a failed count gives no items, and an item that
// cannot be fetched is skipped.
std::vector<CComPtr<IEditorItem>> ItemsOf(IEditorItemList* list) {
  std::vector<CComPtr<IEditorItem>> items;
  std::int32_t count = 0;
  if (!list || FAILED(list->Count(&count))) return items;
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IEditorItem> item;
    if (SUCCEEDED(list->Item(i, &item)) && item) items.push_back(item);
  }
  return items;
}

std::vector<CComPtr<IEditorItem>> ChildrenOf(IEditorItem& item) {
  CComPtr<IEditorItemList> children;
  ThrowIfFailed(item.Children(&children), IEditorItem::kIID);
  return ItemsOf(children.Get());
}

// Every item of the record data, fields and their children.
std::vector<CComPtr<IEditorItem>> AllItems(CEditorDataObject& data) {
  CComPtr<IEditorItemList> fields;
  ThrowIfFailed(data.Items(&fields), IEditorDataObject::kIID);
  std::vector<CComPtr<IEditorItem>> all;
  // Goes exactly two levels deep, fields and their direct children.
  for (const CComPtr<IEditorItem>& field : ItemsOf(fields.Get())) {
    all.push_back(field);
    for (const CComPtr<IEditorItem>& child : ChildrenOf(*field)) all.push_back(child);
  }
  return all;
}

// The item with that id; null (and a line in the trace log) for an id the
// record data does not hold, as a page showing an older record could send.
CEditorItem* FindItem(CEditorDataObject& data, const std::string& id) {
  // The pointer returned is not owning: the references AllItems took are released on return, so it
  // is good only while the record data itself keeps the item. An empty id matches nothing, and an
  // item of another class gives null through the cast.
  if (!id.empty())
    for (const CComPtr<IEditorItem>& item : AllItems(data))
      if (IdOf(*item) == id) return dynamic_cast<CEditorItem*>(item.Get());
  TRACE_LOG(TraceLevel::Warning, "The page named an item the record data does not hold: \"%s\"", id.c_str());
  return nullptr;
}

// An id no item of the record data has.
std::string NewItemId(CEditorDataObject& data) {
  std::set<std::string> used;
  for (const CComPtr<IEditorItem>& item : AllItems(data)) used.insert(IdOf(*item));
  // Starts just past the number of ids in use and counts up until one is free: with three ids it
  // tries "new4", then "new5" if that is taken. The loop must end because `used` is finite.
  for (std::size_t n = used.size() + 1;; ++n) {
    std::string id = "new" + std::to_string(n);
    if (!used.contains(id)) return id;
  }
}

template <class T>
CComPtr<T> ObjectOf(const Variant& value) {
  // Only these two variant types carry an object, so others are turned away before ObjectValue is
  // read. An object without the wanted interface also gives null.
  if (value.Type() != VT_DISPATCH && value.Type() != VT_UNKNOWN) return {};
  CComQIPtr<T> object(value.ObjectValue().Get());
  return CComPtr<T>(object.Get());
}

// Throws instead of returning null, so callers can use the reference without a test.
IHtmlEditorControl& ControlOf(IEditorCommandsHost& host) {
  IHtmlEditorControl* control = host.GetControl();
  if (!control) throw CComError(E_POINTER, "没有题录编辑控件");
  return *control;
}

// `none` stands in for a missing record, a failed read and a value that is not a number alike, so
// a caller cannot tell these apart.
std::int32_t RecordField(ILIRecord* record, std::int32_t field, std::int32_t none) {
  if (!record) return none;
  Variant value;
  if (FAILED(record->GetField(Variant(field), &value))) return none;
  return value.ToInt32().value_or(none);
}

}  // namespace

void CEditorMenus::PopMenu(const std::string& fieldId, const std::string& childId) {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    CEditorDataObject* data = ControlOf(host_).GetDataObject();
    CEditorItem* field = data ? FindItem(*data, fieldId) : nullptr;
    if (!field) return false;
    const int kind = ValueOf(*field, "UID").ToInt32().value_or(0);
    const std::vector<MenuEntry>& entries = FieldMenuEntries(kind);
    if (entries.empty()) return false;
    CEditorItem* child = childId.empty() ? nullptr : FindItem(*data, childId);
    // A child id that was sent but not found ends the command. Going on would treat it as a click
    // on the empty list and offer a menu for the wrong target.
    if (!childId.empty() && !child) return false;
    int visible = 0;
    // Flagged entries are still among the children, so they are left out of the count. A record in
    // three folders with one flagged counts 2 and may lose one more; then it counts 1 and deletion
    // is disabled.
    for (const CComPtr<IEditorItem>& entry : ChildrenOf(*field))
      if (!IsTrue(*entry, "Delete")) ++visible;
    std::vector<IEditorCommandsHost::MenuChoice> choices;
    for (const MenuEntry& entry : entries)
      choices.push_back({entry.id, entry.text, IsMenuEntryEnabled(kind, entry.id, child != nullptr, visible), false, {}});
    const int chosen = host_.PopupMenu(choices);
    // The choice must match an enabled entry. This drops the 0 of a dismissed menu, and it is what
    // makes *child valid in the switch, since the cases that use it are enabled only when an entry
    // was clicked.
    bool allowed = false;
    for (const auto& choice : choices) allowed |= choice.id == chosen && choice.enabled;
    if (!allowed) return false;
    switch (chosen) {
      case kDeleteEntry: DeleteEntry(*field, *child); break;
      case kDeleteAll: DeleteAll(*field); break;
      case kEditLink: EditLink(*child); break;
      case kInsert: DoInsertItem(*field); break;
      case kOpen: Open(kind, *child); break;
      case kOpenContainingFolder: OpenContainingFolder(*child); break;
      case kSaveAs: SaveAs(*child); break;
      case kDownloadFullText: DownloadFullText(*child); break;
      default: break;
    }
    return true;
  }, false);
}

// The same insertion as the menu's, started without a menu. An unknown field id does nothing.
void CEditorMenus::InsertItem(const std::string& fieldId) {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    CEditorDataObject* data = ControlOf(host_).GetDataObject();
    CEditorItem* field = data ? FindItem(*data, fieldId) : nullptr;
    if (field) DoInsertItem(*field);
    return true;
  }, false);
}

// The kind is read from the item's "UID" and not passed in, so both ways of inserting choose the
// same handler.
void CEditorMenus::DoInsertItem(CEditorItem& field) {
  switch (ValueOf(field, "UID").ToInt32().value_or(0)) {
    case kWebLinks: InsertLink(field); break;
    case kFullTexts: InsertFiles(field, kFullTexts); break;
    case kRelatedFiles: InsertFiles(field, kRelatedFiles); break;
    case kPictures: InsertFiles(field, kPictures); break;
    case kFolders: InsertFolder(field); break;
    default: break;
  }
}

void CEditorMenus::OpenFolder(const std::string& childId) {
  CatchAtSite(CATCH_SITE(nullptr), [&] {
    CEditorDataObject* data = ControlOf(host_).GetDataObject();
    CEditorItem* child = data ? FindItem(*data, childId) : nullptr;
    // Tested before the ribbon is switched, so an entry without a folder object leaves the user on
    // the current tab.
    if (!child || !ObjectOf<ILIFolder>(ValueOf(*child, "FolderObject"))) return false;
    // SendMessage returns only after the main frame has handled the switch, so the folder is
    // selected afterwards.
    SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_SELECT_RIBBON_TAB, kLiteratureRibbonTab);
    ShowFolderOf(*child);
    return true;
  }, false);
}

void CEditorMenus::DeleteEntry(CEditorItem& field, CEditorItem& child) {
  // The item stays in the record data with its flag set, which keeps its id in use and lowers the
  // visible count the next time the menu opens.
  child.SetValue("Delete", Variant(true));
  // Shift takes the record out of the folder for good; otherwise a record
  // left in no folder goes to the recycle bin.
  if (ValueOf(field, "UID").ToInt32() == kFolders) child.SetValue("Recycle", Variant(!host_.IsShiftDown()));
  IHtmlEditorControl& control = ControlOf(host_);
  control.CallScript1("DeleteItem", IdOf(child));
  control.SetModified(true);
}

// Flags all children, including those flagged before. No "Recycle" value is needed, because the
// folder menu does not offer this command.
void CEditorMenus::DeleteAll(CEditorItem& field) {
  for (const CComPtr<IEditorItem>& child : ChildrenOf(field))
    if (auto* item = dynamic_cast<CEditorItem*>(child.Get())) item->SetValue("Delete", Variant(true));
  IHtmlEditorControl& control = ControlOf(host_);
  control.CallScript1("DeleteContent", IdOf(field));
  control.SetModified(true);
}

// The dialog starts with the entry's current texts, and a cancel returns before either the item or
// the page is touched.
void CEditorMenus::EditLink(CEditorItem& child) {
  IEditorCommandsHost::LinkFields link{TextOf(child, "Title"), TextOf(child, "Link"), TextOf(child, "Describe")};
  if (!host_.EditLink(link)) return;
  child.SetValue("Link", Variant(link.address));
  child.SetValue("Describe", Variant(link.remark));
  child.SetValue("Title", Variant(link.displayText));
  IHtmlEditorControl& control = ControlOf(host_);
  // The display text comes before the address here, while the page's InsertItem takes them the
  // other way round.
  control.CallScript4("UpdateItem", IdOf(child), link.displayText, link.address, link.remark);
  control.SetModified(true);
}

// Folders are shown inside the program through the folder tree; the other kinds have a "Link" text
// that is handed to the system.
void CEditorMenus::Open(int field, CEditorItem& child) {
  if (field == kFolders) {
    if (ObjectOf<ILIFolder>(ValueOf(child, "FolderObject"))) ShowFolderOf(child);
    return;
  }
  const std::string link = TextOf(child, "Link");
  if (link.empty()) return;
  if (const ExternalOpenResult result = OpenExternal(link); !result.opened) ShowOpenFailure(result.message);
}

// A link without a separator has no folder part, and the command then does nothing.
void CEditorMenus::OpenContainingFolder(CEditorItem& child) {
  const std::string folder = ContainingFolder(TextOf(child, "Link"));
  if (folder.empty()) return;
  if (const ExternalOpenResult result = OpenExternal(folder); !result.opened) ShowOpenFailure(result.message);
}

void CEditorMenus::SaveAs(CEditorItem& child) {
  const std::string link = TextOf(child, "Link");
  const std::string name = LinkFileName(link);
  // Without a file name, as for a link ending in a separator, there is nothing to suggest or copy.
  if (name.empty()) return;
  const std::string target = host_.ChooseSavePath(name);
  if (target.empty()) return;
  std::error_code error;
  // overwrite_existing is needed because copy_file otherwise fails on an existing target, and the
  // save dialog has already asked. The error_code overload reports a failure in `error` instead of
  // throwing, so the user gets the warning below.
  std::filesystem::copy_file(link, target, std::filesystem::copy_options::overwrite_existing, error);
  if (error) host_.ShowWarning("无法将文件另存为：" + target, "错误");
}

void CEditorMenus::DownloadFullText(CEditorItem& child) {
  // The search plug-in's download when the engine has loaded it; without it
  // (null) the dialog fetches the link directly.
  const DownloadPdfFunc downloadPdf = FindLoadedDownloadPdf();
  // Asked before anything is read from the item, and a refusal ends the command silently.
  if (!host_.CanLeaveRecord()) return;
  const CComPtr<ILIAdjunct> adjunct = ObjectOf<ILIAdjunct>(ValueOf(child, "AdjunctObject"));
  // A link just added by InsertLink has no "AdjunctObject" yet, so it ends here with the request
  // to save the record first.
  if (!adjunct) throw CComError(E_POINTER, "请先保存题录，再下载这个链接的全文");
  std::int32_t kind = 0;
  ThrowIfFailed(adjunct->GetKind(&kind), ILIAdjunct::kIID);
  // The kind decides which mark is cut: with bit 0x2000 set, "Title (免费原文)" becomes "Title".
  const std::string title = StripFullTextSuffix(TextOf(child, "Title"), kind);
  ILIRecord* record = host_.GetCurrentRecord();
  // Without a current record the download gets record id -1 and access number 0.
  host_.ShowFullTextDownload(downloadPdf, RecordField(record, 0, -1), RecordField(record, kAccessNumberField, 0),
                             TextOf(child, "Link"), title);
}

void CEditorMenus::InsertLink(CEditorItem& field) {
  IEditorCommandsHost::LinkFields link;
  if (!host_.EditLink(link)) return;
  IHtmlEditorControl& control = ControlOf(host_);
  // The id is chosen from the record data just before the item is added to it, so it cannot clash
  // with an existing one.
  CComPtr<CEditorItem> child = field.AddChild(NewItemId(*control.GetDataObject()));
  child->SetValue("Title", Variant(link.displayText));
  child->SetValue("Link", Variant(link.address));
  child->SetValue("Describe", Variant(link.remark));
  child->SetValue("Delete", Variant(false));
  Json::Value arguments(Json::arrayValue);
  // The order is what the page function expects: field id, address, display text, remark, then
  // false and the new child's id. The address precedes the text, unlike in UpdateItem.
  for (const std::string& text : {IdOf(field), link.address, link.displayText, link.remark}) arguments.append(text);
  arguments.append(false);
  arguments.append(IdOf(*child));
  control.CallScript("InsertItem", arguments);
  control.SetModified(true);
}

void CEditorMenus::InsertFiles(CEditorItem& field, int kind) {
  const std::vector<std::string> paths = host_.ChooseFiles(kind == kPictures);
  if (paths.empty()) return;
  IHtmlEditorControl& control = ControlOf(host_);
  const bool store = StoresInsertedFiles(kind);
  Json::Value children(Json::arrayValue);
  for (const std::string& path : paths) {
    // A new id is worked out inside the loop, after the previous child was added. Taking the ids
    // before the loop would give all files the same one.
    CComPtr<CEditorItem> child = field.AddChild(NewItemId(*control.GetDataObject()));
    // Titled as the attachments tab titles a file it adds.
    const std::string title = AdjunctRules::TitleOfPath(path);
    child->SetValue("Title", Variant(title));
    child->SetValue("Link", Variant(path));
    child->SetValue("Describe", Variant(std::string()));
    child->SetValue("Delete", Variant(false));
    // True for full texts and pictures, false for related files, which remain links to the file
    // where it is.
    child->SetValue("SaveToDB", Variant(store));
    Json::Value shown(Json::objectValue);
    shown["id"] = IdOf(*child);
    shown["title"] = title;
    shown["link"] = path;
    children.append(shown);
  }
  // One call covers all the files. The joined paths and `children` are in the same order, and
  // `children` carries the ids by which the page names these items later.
  control.CallScript4("InsertFiles2", IdOf(field), JoinInsertPaths(paths), store, children);
  control.SetModified(true);
}

void CEditorMenus::InsertFolder(CEditorItem& field) {
  const CComPtr<ILIFolder> folder = host_.ChooseFolder();
  // Null means the chooser was closed without a choice; nothing has been added yet.
  if (!folder) return;
  std::string title;
  ThrowIfFailed(folder->GetTitle(&title), ILIFolder::kIID);
  IHtmlEditorControl& control = ControlOf(host_);
  CComPtr<CEditorItem> child = field.AddChild(NewItemId(*control.GetDataObject()));
  child->SetValue("Title", Variant(title));
  child->SetValue("Delete", Variant(false));
  // The folder object itself is stored, not its id, so OpenFolder and ShowFolderOf can use the new
  // entry at once, before the record is saved.
  child->SetValue("FolderObject", Variant::Dispatch(CComPtr<IUnknown>(folder.Get())));
  child->SetValue("New", Variant(true));
  // The child's id comes first here, while InsertItem and InsertFiles2 start with the field's id.
  control.CallScript3("InsertFolder", IdOf(*child), IdOf(field), title);
  control.SetModified(true);
}

void CEditorMenus::ShowFolderOf(CEditorItem& child) {
  const CComPtr<ILIFolder> folder = ObjectOf<ILIFolder>(ValueOf(child, "FolderObject"));
  if (!folder) return;
  // The request lives on the stack and the message carries only its address. That holds because
  // SendMessage returns after the handler has finished; a posted message would find the address
  // stale.
  FolderSelectRequest request;
  request.force = 1;
  // Without a current record the id is 0 here, not the -1 that DownloadFullText passes.
  request.recordId = RecordField(host_.GetCurrentRecord(), 0, 0);
  ThrowIfFailed(folder->GetId(&request.folderId), ILIFolder::kIID);
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_SELECT_FOLDER,
              reinterpret_cast<WPARAM>(&request));
}

// An empty message means there is nothing to tell the user, so a failed open can end without a
// box.
void CEditorMenus::ShowOpenFailure(const std::string& message) {
  if (!message.empty()) host_.ShowWarning(message, "提示");
}
