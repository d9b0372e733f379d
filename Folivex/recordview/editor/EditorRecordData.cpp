/*
 * Fills the editor's record data from a stored record. LoadRecordData picks the template of the
 * record's type and adds one item for each captioned field, with its id, name and caption. What
 * follows depends on the field id: attachments and folders become child items, class labels are
 * joined from a database query, the note field gets no content, and other fields get their value
 * plus the formatted companion if there is one. Engine failures are passed to ThrowIfFailed,
 * except in the template lookup, where a failure means not found.
 */
#include "Folivex/recordview/editor/EditorRecordData.h"

#include <vector>

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Platform/ComError.h"

namespace {

constexpr std::int32_t kNoteField = 11;
constexpr std::int32_t kFolderField = 84;
constexpr std::int32_t kFavouritesFolder = 5;
constexpr std::int32_t kRecycleBin = 99;

bool IsAttachmentField(std::int32_t id) { return id >= 80 && id <= 83; }

// Unpacks a field value that holds a collection. A value that is no object, or an object that is
// no collection, gives an empty list, so a record without attachments or folders needs no special
// case. Null elements are dropped, so the result can be shorter than the collection's count.
std::vector<CComPtr<IUnknown>> Elements(const Variant& value) {
  std::vector<CComPtr<IUnknown>> elements;
  if (value.Type() != VT_UNKNOWN && value.Type() != VT_DISPATCH) return elements;
  CComQIPtr<IUnknownCollection> collection(value.ObjectValue().Get());
  if (!collection) return elements;
  std::int32_t count = 0;
  ThrowIfFailed(collection->get_Count(&count), IUnknownCollection::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> element;
    ThrowIfFailed(collection->get_Item(i, &element), IUnknownCollection::kIID);
    if (element) elements.push_back(element);
  }
  return elements;
}

// Takes the getter as a member pointer so that the three text properties of an attachment share
// one failure check.
std::string Text(HRESULT (ILIAdjunct::*get)(std::string*), ILIAdjunct* adjunct) {
  std::string text;
  ThrowIfFailed((adjunct->*get)(&text), ILIAdjunct::kIID);
  return text;
}

// The folder's own id is compared first, so the root itself matches as well as the folders that
// IsChildOf places under it.
bool IsOrIsBelow(ILIFolder* folder, std::int32_t root) {
  std::int32_t id = 0;
  ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
  if (id == root) return true;
  VARIANT_BOOL below = VARIANT_FALSE;
  ThrowIfFailed(folder->IsChildOf(Variant(root), &below), ILIFolder::kIID);
  return below != VARIANT_FALSE;
}

void AddAttachments(CEditorItem& item, const Variant& value) {
  for (const CComPtr<IUnknown>& element : Elements(value)) {
    CComQIPtr<ILIAdjunct> adjunct(element.Get());
    if (!adjunct) continue;
    CComPtr<CEditorItem> child = item.AddChild();
    child->SetValue("Link", Variant(Text(&ILIAdjunct::GetLink, adjunct)));
    child->SetValue("Describe", Variant(Text(&ILIAdjunct::GetDescribe, adjunct)));
    child->SetValue("Title", Variant(Text(&ILIAdjunct::GetTitle, adjunct)));
    child->SetValue("Delete", Variant(false));
    // Keeps a reference to the attachment itself beside the copied texts, so the child can be
    // traced back to its object.
    child->SetValue("AdjunctObject", Variant(CComPtr<IUnknown>(adjunct.Get())));
  }
}

void AddFolders(CEditorItem& item, const Variant& value) {
  for (const CComPtr<IUnknown>& element : Elements(value)) {
    CComQIPtr<ILIFolder> folder(element.Get());
    // Folders in the favourites or recycle bin branches are not listed as folders of the record.
    if (!folder || IsOrIsBelow(folder, kFavouritesFolder) || IsOrIsBelow(folder, kRecycleBin)) continue;
    std::string title;
    ThrowIfFailed(folder->GetTitle(&title), ILIFolder::kIID);
    CComPtr<CEditorItem> child = item.AddChild();
    child->SetValue("Title", Variant(title));
    child->SetValue("Delete", Variant(false));
    child->SetValue("FolderObject", Variant(CComPtr<IUnknown>(folder.Get())));
    child->SetValue("New", Variant(false));
  }
}

// Joins the label titles with commas: rows A and B build "A,B," and the loop at the end trims that
// to "A,B". Without a database the result is empty.
std::string ClassLabels(ISqlDatabase* database, ILIRecord* record) {
  if (!database) return {};
  Variant id;
  // Field 0 supplies the id matched against LIID in the query; a value that is no number is
  // replaced by 0.
  ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &id), ILIRecord::kIID);
  const SqlConnection sql{CComPtr<ISqlDatabase>(database)};
  std::string labels;
  sql.ForEach("SELECT Title FROM ClassLabel WHERE ROWID IN (SELECT CLID FROM ClassLabelNexus WHERE LIID=?)",
              {Variant(id.ToInt32().value_or(0))}, [&](int n, const char* const* values, const int* lengths) {
                if (n > 0 && values[0]) labels += std::string(values[0], static_cast<std::size_t>(lengths[0])) + ",";
                return 1;
              });
  while (!labels.empty() && labels.back() == ',') labels.pop_back();
  return labels;
}

}  // namespace

// Returns null for a missing collection, an empty guid or a failed lookup, which lets
// LoadRecordData go on to the default template.
CComPtr<ITemplate> FindTemplate(ITemplates* templates, const std::string& guid) {
  if (!templates || guid.empty()) return nullptr;
  CComPtr<ITemplate> found;
  if (FAILED(templates->GetItem(Variant(guid), &found))) return nullptr;
  return found;
}

void LoadRecordData(CEditorDataObject& data, ILIRecord* record, const EditorRecordSources& sources) {
  // Checked before Clear, so a null record does not wipe the data already loaded.
  if (!record) ThrowIfFailed(E_POINTER, ILIRecord::kIID);
  data.Clear();
  Variant type;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{6}), &type), ILIRecord::kIID);
  // A type field that holds no string is treated as the fallback type.
  const std::string guid = type.Type() == VT_BSTR ? type.StringValue() : kFallbackTemplateGuid;
  CComPtr<ITemplate> recordTemplate = FindTemplate(sources.templates, guid);
  if (!recordTemplate) recordTemplate = sources.defaultTemplate;
  if (!recordTemplate) ThrowIfFailed(E_POINTER, ITemplate::kIID);

  data.SetValue("LTRecord", Variant(CComPtr<IUnknown>(record)));
  data.SetValue("Template", Variant(CComPtr<IUnknown>(recordTemplate.Get())));

  std::int32_t count = 0;
  ThrowIfFailed(recordTemplate->GetFieldCount(&count), ITemplate::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(recordTemplate->GetField(Variant(i), &field), ITemplate::kIID);
    if (!field) continue;
    std::string caption;
    std::string name;
    ThrowIfFailed(field->GetCaption(&caption), ITemplateField::kIID);
    // Captionless fields get no item, so an item's position can differ from the field's index in
    // the template. BuildDisplayFieldMenu, by contrast, keeps such gaps.
    if (caption.empty()) continue;
    ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
    const auto found = FieldIdMap().find(name);
    const std::int32_t id = found == FieldIdMap().end() ? 0 : found->second;

    CComPtr<CEditorItem> item = data.AddItem();
    item->SetValue("UID", Variant(id));
    item->SetValue("SID", Variant(name));
    item->SetValue("Name", Variant(caption));

    // The note's item exists with its id and names but has no Content; ApplyPageValues refuses
    // this field too.
    if (id == kNoteField) continue;
    Variant value;
    // Class labels are not read from the record's fields but gathered from the label tables.
    if (id == kClassLabelFieldId)
      value = Variant(ClassLabels(sources.database, record));
    else
      ThrowIfFailed(record->GetField(Variant::Integer(VT_INT, id), &value), ILIRecord::kIID);
    if (IsAttachmentField(id)) {
      AddAttachments(*item, value);
    } else if (id == kFolderField) {
      AddFolders(*item, value);
    } else {
      item->SetValue("Content", value);
      // A companion id of 0 means the field has no formatted text, and FmtContent is then not set.
      if (const int companion = GetFmtFieldId(id)) {
        Variant formatted;
        ThrowIfFailed(record->GetField(Variant::Integer(VT_UINT, companion), &formatted), ILIRecord::kIID);
        item->SetValue("FmtContent", formatted);
      }
    }
  }
}
