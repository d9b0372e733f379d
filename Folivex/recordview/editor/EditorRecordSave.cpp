#include "Folivex/recordview/editor/EditorRecordSave.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Platform/ComError.h"
#include "SRC/VariantToString.h"

namespace {

constexpr std::int32_t kTitleField = 7;
constexpr std::int32_t kSavedFolderField = 84;
constexpr std::int32_t kWebLinkField = 82;
constexpr std::int32_t kKeepInDatabase = 0x8000;

bool IsAttachmentFieldId(std::int32_t id) { return id >= 80 && id <= 83; }
// The engine's own bookkeeping (LIID, read state, the times, the tag): the
// page shows some of them but never edits them, and writing back what it
// showed would undo the engine's values (a new record lost the creation
// time its first store gave it).
bool IsBookkeepingField(std::int32_t id) { return id >= 0 && id <= 5; }
bool IsPlainField(std::int32_t id) {
  return id != kEditorNoteField && !IsAttachmentFieldId(id) && id != kSavedFolderField && id != kClassLabelFieldId &&
         !IsBookkeepingField(id);
}

bool Flag(const CEditorItem& item, const char* name) { return item.Value(name).ToBool().value_or(false); }

std::string TextOf(const CEditorItem& item, const char* name) { return VariantToString(item.Value(name)); }

template <class I>
CComPtr<I> ObjectOf(const CEditorItem& item, const char* name) {
  const Variant value = item.Value(name);
  if (value.Type() != VT_UNKNOWN && value.Type() != VT_DISPATCH) return nullptr;
  return CComQIPtr<I>(value.ObjectValue().Get());
}

std::vector<CComPtr<CEditorItem>> ItemsOf(CEditorItemList& list) {
  std::vector<CComPtr<CEditorItem>> items;
  for (std::size_t i = 0; i < list.Size(); ++i) items.emplace_back(list.At(i));
  return items;
}

std::int32_t FieldIdOf(const CEditorItem& item) {
  const std::optional<std::int32_t> id = item.Value("UID").ToInt32();
  if (!id) throw CComError(DISP_E_TYPEMISMATCH, "字段编号无效");
  return *id;
}

void PutPlainField(ILIRecord* record, const CEditorItem& item, std::int32_t id) {
  ThrowIfFailed(record->PutField(Variant::Integer(VT_INT, id), item.Value("Content")), ILIRecord::kIID);
  if (const int companion = GetFmtFieldId(id))
    ThrowIfFailed(record->PutField(Variant::Integer(VT_UINT, companion), item.Value("FmtContent")), ILIRecord::kIID);
}

bool IsNew(ILIRecord* record) {
  VARIANT_BOOL isNew = VARIANT_FALSE;
  ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
  return isNew != VARIANT_FALSE;
}

std::int32_t RecordId(ILIRecord* record) {
  Variant id;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &id), ILIRecord::kIID);
  return id.ToInt32().value_or(0);
}

// One committed save: the engine's steps run at once inside the transaction,
// the record data's changes wait for the commit.
class CommittedSave {
 public:
  CommittedSave(ILIRecord* record) : record_(record) {}

  void Folders(CEditorItem& item) {
    const std::int32_t liid = RecordId(record_);
    for (const CComPtr<CEditorItem>& child : ItemsOf(item.ChildList())) {
      CComPtr<ILIFolder> folder = ObjectOf<ILIFolder>(*child, "FolderObject");
      if (!folder) continue;
      const bool removed = Flag(*child, "Delete");
      const bool added = Flag(*child, "New");
      if (removed || added) folderChanges_.push_back(child);
      if (removed && !added) {
        // Shift held (Recycle false) takes the record out for good, which
        // deletes a record left in no folder: that waits until the record
        // itself is stored.
        removals_.push_back({folder, liid, Flag(*child, "Recycle") ? 0 : 1});
      } else if (added && !removed) {
        CComPtr<ILIFolder> own;
        ThrowIfFailed(record_->GetFolder(&own), ILIRecord::kIID);
        if (!own) {
          CComPtr<IUnknownCollection> folders;
          ThrowIfFailed(record_->GetFolders(&folders), ILIRecord::kIID);
          std::int32_t count = 0;
          if (folders) ThrowIfFailed(folders->get_Count(&count), IUnknownCollection::kIID);
          if (count > 0) {
            CComPtr<IUnknown> first;
            ThrowIfFailed(folders->get_Item(0, &first), IUnknownCollection::kIID);
            if (CComQIPtr<ILIFolder> firstFolder{first.Get()})
              ThrowIfFailed(record_->SetFolder(firstFolder), ILIRecord::kIID);
          }
        }
        ThrowIfFailed(record_->AddToFolder(folder), ILIRecord::kIID);
      }
    }
  }

  void Attachments(CEditorItem& item, std::int32_t field) {
    for (const CComPtr<CEditorItem>& child : ItemsOf(item.ChildList())) {
      CComPtr<ILIAdjunct> adjunct = ObjectOf<ILIAdjunct>(*child, "AdjunctObject");
      if (Flag(*child, "Delete")) {
        // After the record itself is stored; a kept file goes only once the
        // save committed, and a copy made for a save that fails goes again
        // (the engine's file steps follow the transaction).
        deletions_.push_back({child, adjunct});
      } else if (adjunct) {
        if (field == kWebLinkField) ThrowIfFailed(adjunct->PutLink(TextOf(*child, "Link")), ILIAdjunct::kIID);
        ThrowIfFailed(adjunct->PutDescribe(TextOf(*child, "Describe")), ILIAdjunct::kIID);
        ThrowIfFailed(adjunct->PutTitle(TextOf(*child, "Title")), ILIAdjunct::kIID);
      } else {
        std::int32_t kind = AttachmentKind(field, Flag(*child, "SaveToDB"));
        Variant source = child->Value("Link");
        if (const auto kept = keptCopies_.find(child.Get()); kept != keptCopies_.end()) {
          kind |= kAdjunctKeptCopy;
          source = Variant(kept->second);
        }
        CComPtr<ILIAdjunct> added;
        ThrowIfFailed(record_->AddAdjunct(TextOf(*child, "Title"), source, std::string(), kind, &added),
                      ILIRecord::kIID);
        if (!added) ThrowIfFailed(E_POINTER, ILIAdjunct::kIID);
        ThrowIfFailed(added->PutDescribe(TextOf(*child, "Describe")), ILIAdjunct::kIID);
        std::string link;
        ThrowIfFailed(added->GetLink(&link), ILIAdjunct::kIID);
        additions_.push_back({child, added, link});
      }
    }
  }

  // Before the transaction: the files of new kept attachments copied into
  // the attachment folder, so that no transaction lasts as long as a copy.
  // False when the user stopped a copy.
  bool KeepFiles(const std::vector<CComPtr<CEditorItem>>& items,
                 const std::function<std::optional<std::string>(const std::string&)>& keepFile) {
    if (!keepFile) return true;
    for (const CComPtr<CEditorItem>& item : items) {
      const std::int32_t field = FieldIdOf(*item);
      if (!IsAttachmentFieldId(field)) continue;
      for (const CComPtr<CEditorItem>& child : ItemsOf(item->ChildList())) {
        if (Flag(*child, "Delete") || ObjectOf<ILIAdjunct>(*child, "AdjunctObject") ||
            !(AttachmentKind(field, Flag(*child, "SaveToDB")) & kKeepInDatabase))
          continue;
        const std::optional<std::string> kept = keepFile(TextOf(*child, "Link"));
        if (!kept) return false;
        keptCopies_[child.Get()] = *kept;
      }
    }
    return true;
  }
  // A save that did not commit leaves none of its copies (those the engine
  // took over went with the rollback already).
  void RemoveKeptCopies() {
    for (const auto& [child, path] : keptCopies_) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    keptCopies_.clear();
  }

  // After the record is stored.
  void DeleteAttachments() {
    for (const Deletion& deletion : deletions_)
      if (deletion.adjunct) ThrowIfFailed(deletion.adjunct->Delete(), ILIAdjunct::kIID);
  }
  void RemoveFromFolders() {
    for (const Removal& removal : removals_)
      ThrowIfFailed(removal.folder->RemoveRecord(removal.liid, removal.mode), ILIFolder::kIID);
  }

  // After the commit: removed children leave the record data, added ones
  // are linked to what was stored, so the next save does not store them again.
  void Committed() {
    for (const Deletion& deletion : deletions_) deletion.child->Remove();
    // A folder removed is gone from the record data; one added is now one
    // the record is in, which the next save must not add again (nor keep
    // when the user removes it then).
    for (const CComPtr<CEditorItem>& child : folderChanges_) {
      if (Flag(*child, "Delete"))
        child->Remove();
      else
        child->SetValue("New", Variant(false));
    }
    for (const Addition& addition : additions_) {
      addition.child->SetValue("AdjunctObject", Variant(CComPtr<IUnknown>(addition.adjunct.Get())));
      addition.child->SetValue("Link", Variant(addition.link));
    }
  }

 private:
  struct Deletion {
    CComPtr<CEditorItem> child;
    CComPtr<ILIAdjunct> adjunct;
  };
  struct Addition {
    CComPtr<CEditorItem> child;
    CComPtr<ILIAdjunct> adjunct;
    std::string link;
  };

  struct Removal {
    CComPtr<ILIFolder> folder;
    std::int32_t liid;
    std::int32_t mode;
  };

  ILIRecord* record_;
  std::map<CEditorItem*, std::string> keptCopies_;
  std::vector<Removal> removals_;
  std::vector<CComPtr<CEditorItem>> folderChanges_;
  std::vector<Deletion> deletions_;
  std::vector<Addition> additions_;
};

}  // namespace

std::int32_t AttachmentKind(std::int32_t field, bool saveToDatabase) {
  if (!IsAttachmentFieldId(field)) return 0;
  const std::int32_t kind = field - 79;
  return field == kWebLinkField || !saveToDatabase ? kind : kind | kKeepInDatabase;
}

void SaveRecordData(CEditorDataObject& data, ILIRecord* record, bool commit, const EditorSaveContext& context) {
  if (!record) ThrowIfFailed(E_POINTER, ILIRecord::kIID);
  const std::vector<CComPtr<CEditorItem>> items = ItemsOf(data.ItemList());
  if (!commit) {
    for (const CComPtr<CEditorItem>& item : items)
      if (const std::int32_t id = FieldIdOf(*item); IsPlainField(id)) PutPlainField(record, *item, id);
    return;
  }
  if (!context.database) ThrowIfFailed(E_POINTER, ISqlDatabase::kIID);

  CComQIPtr<ILIRecordState> state(record);
  if (state) ThrowIfFailed(state->Checkpoint(), ILIRecordState::kIID);
  const bool wasNew = IsNew(record);
  CommittedSave save(record);
  try {
    if (!save.KeepFiles(items, context.keepFile)) throw EditorSaveCancelled();
    const SqlConnection sql{CComPtr<ISqlDatabase>(context.database)};
    SqlTransaction transaction(sql);
    if (wasNew) {
      ThrowIfFailed(record->PutField(Variant::Integer(VT_INT, kTitleField), Variant(std::string())), ILIRecord::kIID);
      ThrowIfFailed(record->Save(), ILIRecord::kIID);
      if (context.setCurrentRecordId) context.setCurrentRecordId(RecordId(record));
    }
    for (const CComPtr<CEditorItem>& item : items) {
      const std::int32_t id = FieldIdOf(*item);
      if (IsPlainField(id))
        PutPlainField(record, *item, id);
      else if (id == kSavedFolderField)
        save.Folders(*item);
      else if (IsAttachmentFieldId(id))
        save.Attachments(*item, id);
    }
    ThrowIfFailed(record->Save(), ILIRecord::kIID);
    save.DeleteAttachments();
    save.RemoveFromFolders();
    transaction.Commit();
  } catch (...) {
    save.RemoveKeptCopies();
    if (state) state->Restore();
    if (wasNew && context.setCurrentRecordId) context.setCurrentRecordId(-1);
    throw;
  }
  save.Committed();
}
