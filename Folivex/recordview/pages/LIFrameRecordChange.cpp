/*
 * Moves the record window from one record to another. OnRecordChanged turns the request into a
 * record id, asks the panes whether the old record may be left, fetches the new one and hands it
 * to ShowRecord, which picks the pane and loads it. Id 0 stands for no record and -1 for a new one
 * not yet stored. COM failures are thrown as exceptions, so an error ends the change at the step
 * where it happens.
 */
#include "Folivex/recordview/pages/LIFrameRecordChange.h"

#include <atomic>

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Platform/ComError.h"
#include "Platform/UserFolders.h"
#include "SRC/VariantToString.h"
#include "SRC/XmlDocument.h"

namespace {

// Set at start; cleared by the first record shown in this run.
std::atomic<bool> literatureShowPending{true};

// Both ends are included. FetchRecord looks up no folder for these nodes.
bool IsVirtualNode(std::int32_t node) { return node >= 50 && node <= 60; }

}  // namespace

// An empty result means an unknown kind of request, which is different from 0, the request to show
// no record.
std::optional<std::int32_t> RecordIdOfRequest(const RecordChangeRequest& request) {
  switch (request.kind) {
    case RecordChangeRequest::kNoRecord:
      return 0;
    case RecordChangeRequest::kRecordId:
      return request.recordId;
    case RecordChangeRequest::kRecordObject: {
      CComQIPtr<ILIRecord> record(request.record);
      // Reached for a null object as well as for one that is no record.
      if (!record) throw CComError(E_POINTER, {}, "LIFrameWnd", ILIRecord::kIID);
      Variant liid;
      ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &liid), ILIRecord::kIID);
      const std::int32_t id = liid.ToInt32().value_or(0);
      VARIANT_BOOL isNew = VARIANT_FALSE;
      // Asks this just when the id is 0: id 7 stays 7, id 0 on a new record becomes -1, and id 0
      // on a record that is not new stays 0.
      if (id == 0) ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
      return id == 0 && isNew ? -1 : id;
    }
    default:
      return std::nullopt;
  }
}

std::vector<CComPtr<ILIAdjunct>> RecordAttachments(ILIRecord* record) {
  std::vector<CComPtr<ILIAdjunct>> items;
  CComPtr<IUnknownCollection> adjuncts;
  ThrowIfFailed(record->GetAdjuncts(&adjuncts), ILIRecord::kIID);
  std::int32_t count = 0;
  // Without a collection the count stays 0 and the result is empty.
  if (adjuncts) ThrowIfFailed(adjuncts->get_Count(&count), IUnknownCollection::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(adjuncts->get_Item(i, &item), IUnknownCollection::kIID);
    // Entries that do not offer ILIAdjunct are left out, so positions in the result can differ
    // from those in the collection.
    if (CComPtr<ILIAdjunct> adjunct = item.QueryInterface<ILIAdjunct>()) items.push_back(adjunct);
  }
  return items;
}

// Gives the link of the pack when the record has the saved web page type and its first "kni"
// attachment is the full text. The comparison of the ending is case-sensitive.
std::optional<std::string> SnapshotPackOf(ILIRecord* record) {
  Variant type;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{6}), &type), ILIRecord::kIID);
  if (VariantToString(type) != CLIFrameRecordChange::kSavedWebPageType) return std::nullopt;
  for (const CComPtr<ILIAdjunct>& adjunct : RecordAttachments(record)) {
    std::string path;
    ThrowIfFailed(adjunct->GetLink(&path), ILIAdjunct::kIID);
    if (!path.ends_with("kni")) continue;
    std::int32_t tag = 0;
    ThrowIfFailed(adjunct->GetKind(&tag), ILIAdjunct::kIID);
    // Compares just the bits under the mask. A first "kni" attachment of another kind ends the
    // search; later ones are not tried.
    if ((tag & kAdjunctKindMask) != kAdjunctFullText) return std::nullopt;
    return path;
  }
  return std::nullopt;
}

void CLIFrameRecordChange::ResetLiteratureShowCheck() { literatureShowPending = true; }

// Returns 1 when the change went through or nothing had to change, and 0 when the request is of an
// unknown kind or a pane refused to let the old record go.
LRESULT CLIFrameRecordChange::OnRecordChanged(const RecordChangeRequest& request) {
  panes_.ShowCurrentPane();
  panes_.RestoreTabs();
  const std::optional<std::int32_t> recordId = RecordIdOfRequest(request);
  if (!recordId) return 0;
  // A new record (-1) is another object each time: a second 新建 over an
  // unsaved new record is a change like any other.
  if (!request.force && *recordId == currentRecordId_ && *recordId != -1) return 1;

  // The editor first: a record it stores is the one a note's save goes to.
  if (request.askSave && !(panes_.CanLeaveEditorRecord() && panes_.CanLeaveNoteDialog())) return 0;
  // The caller just wanted to know whether the record may be left, so the current id stays as it
  // is.
  if (!request.show) return 1;

  CComPtr<ILIRecord> record = FetchRecord(request, *recordId);
  // Set after the fetch, which may throw. The old id then remains, and asking for the same record
  // again is not mistaken for no change.
  currentRecordId_ = *recordId;
  if (record) {
    ShowRecord(record, *recordId);
  } else {
    panes_.ShowPane(0);
    panes_.SelectFirstDetailTab();
    panes_.LoadRecord(nullptr, false);
  }
  return 1;
}

// A record object is passed on as it is, without going to the database. A request for no record
// gives null, which the caller shows as an empty pane.
CComPtr<ILIRecord> CLIFrameRecordChange::FetchRecord(const RecordChangeRequest& request, std::int32_t recordId) {
  if (request.kind == RecordChangeRequest::kRecordObject) return CComQIPtr<ILIRecord>(request.record);
  if (request.kind != RecordChangeRequest::kRecordId) return {};

  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (!database) throw CComError(E_POINTER, {}, "LIFrameWnd", IUserTable::kIID);
  // Stays null for node 0 and for the virtual nodes, and the record is then fetched without a
  // folder.
  CComPtr<ILIFolder> folder;
  if (request.sourceNode != 0 && !IsVirtualNode(request.sourceNode))
    ThrowIfFailed(database->GetFolder(request.sourceNode, &folder), IUserTable::kIID);
  CComPtr<ILIRecord> record;
  ThrowIfFailed(database->GetRecord(recordId, folder, &record), IUserTable::kIID);
  if (record) {
    // The labels come from a separate query and are put into the record, so the panes find them
    // there like any other field.
    std::string labels;
    ThrowIfFailed(database->GetClassLabelText(recordId, ",", &labels), IUserTable::kIID);
    ThrowIfFailed(record->PutField(Variant("ClassLabel"), Variant(labels)), ILIRecord::kIID);
  }
  return record;
}

void CLIFrameRecordChange::ShowRecord(ILIRecord* record, std::int32_t recordId) {
  // Set before anything is shown, because CheckLiteratureShow reads it at the end.
  webPageShown_ = SnapshotPackOf(record).has_value();
  if (webPageShown_) {
    panes_.ShowPane(1);
    panes_.ShowWebPageControls(true);
  } else {
    panes_.ShowWebPageControls(false);
    if (recordId == -1) {
      panes_.ShowPane(0);
      // The fields of a new record are still blank, so with empty fields hidden there would be
      // little to fill in.
      if (!GetOperateConfig().GetDisplayEmptyField()) panes_.TurnEmptyFieldsOn();
    }
  }
  panes_.EnableRecordControls();
  // Asked after the pane has been chosen above, so the record is loaded for the pane now visible.
  panes_.LoadRecord(record, panes_.IsFormatPaneShown());
  CheckLiteratureShow(recordId);
}

void CLIFrameRecordChange::CheckLiteratureShow(std::int32_t recordId) {
  // The exchange lets one caller through and clears the flag at once. If the settings file cannot
  // be loaded, the check is therefore not repeated until ResetLiteratureShowCheck sets the flag
  // again.
  if (!literatureShowPending.exchange(false)) return;
  CXmlDocument config;
  if (!config.Load(Platform::SettingsPath("userconfig.xml"))) return;
  const CElement show = config.SelectElement("LITERATURESHOW");
  // A missing element is treated like any value other than "1". With "1", a saved web page needs
  // no switch, since ShowRecord has already chosen pane 1 for it.
  if (show && show.GetText() == "1") {
    if (!webPageShown_) panes_.ShowPane(1);
  } else if (recordId != -1) {
    panes_.RecordTabUse(0);
  }
}
