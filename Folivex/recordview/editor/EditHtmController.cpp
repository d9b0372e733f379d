/*
 * Drives the record editor: puts a record's data into the HTML control, navigates to its page, and
 * turns page events and commands into saves, read marks and bookmarks. LoadRecord either parks a
 * record until OnShown or fills the data object and navigates; OnLoadComplete then finishes what
 * needs a loaded page. A stored save starts in OnSaveRecord, goes through the control's Save and
 * comes back as OnSave, which reaches SaveRecord and leaves its result in lastSaveStored_. The
 * helpers throw, and the loading and saving methods catch at their own site.
 */
#include "Folivex/recordview/editor/EditHtmController.h"

#include <memory>

#include <json/json.h>

#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/editor/EditorRecordData.h"
#include "Folivex/recordview/editor/EditorRecordSave.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Folivex/recordview/notes/INoteEditorLink.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"
#include "SRC/SharedMemory.h"
#include "SRC/WordAddinChannel.h"

namespace {

bool IsNewRecord(ILIRecord* record) {
  VARIANT_BOOL isNew = VARIANT_FALSE;
  ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
  return isNew != VARIANT_FALSE;
}

// 0 stands for no record, for a new one and for an id that does not convert to a number. The id is
// read from field 0.
std::int32_t StoredId(ILIRecord* record) {
  if (!record || IsNewRecord(record)) return 0;
  Variant id;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &id), ILIRecord::kIID);
  return id.ToInt32().value_or(0);
}

// The current database's connection; null while none is open.
CComPtr<ISqlDatabase> CurrentDatabase() {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (!database) return nullptr;
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  return connection ? connection.QueryInterface<ISqlDatabase>() : nullptr;
}

EditorRecordSources Sources(ISqlDatabase* database) {
  CSysManager* manager = GetSysManager();
  return {manager->m_pTemplates.Get(), manager->m_pCurTemplate.Get(), database};
}

// Tells a word processor that publishes the channel which record was saved.
// Without the channel, or with words that send nothing, nothing happens; a
// failed call fails.
void NotifyWordProcessor(std::int32_t liid) {
  using namespace WordAddinChannel;
  CSharedMemory memory(kName);
  if (!memory.Open(false, kSize)) return;
  const std::optional<Words> words = ReadWords(memory.View(), memory.Size());
  memory.Close();
  if (!words || !words->Usable()) return;
  if (Call(kRecordSaved, Variant(static_cast<std::uint32_t>(liid)), false) != CallResult::kDone)
    throw CComError(E_FAIL, "通知Word保存的题录失败");
}

std::string BlankPage() { return BuildLocalUrl("blank.htm"); }

}  // namespace

CEditHtmController::CEditHtmController(IHtmlEditorControl* control, IEditHtmViewHost& host)
    : control_(control), host_(host) {}

CEditHtmController::~CEditHtmController() = default;

// Turns a missing control into an exception, so callers inside CatchAtSite need no null check of
// their own.
IHtmlEditorControl& CEditHtmController::Control() const {
  if (!control_) ThrowIfFailed(E_POINTER);
  return *control_;
}

std::int32_t CEditHtmController::GetCurrentRecordId() const { return StoredId(current_); }

std::int32_t CEditHtmController::GetShownRecordId() const {
  return pending_ ? StoredId(pendingRecord_) : StoredId(current_);
}

// The timer is stopped first, or a mark meant for the page being left could fall on the next
// record. The address is kept because ReloadFromDatabase and ChangeTemplate navigate to it again,
// and the font values are handed over before the new page starts loading.
void CEditHtmController::Navigate(const std::string& url) {
  host_.StopReadMarkTimer();
  pageAddress_ = url;
  ForgetPage();
  Control().SetExternalValues("GetFont", EditorFontValues());
  Control().Navigate(url);
}

// bookmarkText_ survives this, so SetBookmark can have the same field selected again on the next
// page.
void CEditHtmController::ForgetPage() {
  bookmarks_.clear();
  host_.SetBookmarks(bookmarks_, {});
  dictionaryMode_ = false;
  webTranslationMode_ = false;
}

void CEditHtmController::ShowBlank() {
  host_.ReleasePageKeys();
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    current_ = nullptr;
    Navigate(BlankPage());
  });
}

void CEditHtmController::LoadRecord(ILIRecord* record, bool defer) {
  if (defer) {
    // pending_ is a flag of its own because the waiting record may be null, which asks for the
    // blank page. A later deferred call replaces the waiting record, and current_ does not change
    // until the load runs.
    pendingRecord_ = record;
    pending_ = true;
    return;
  }
  pendingRecord_ = nullptr;
  pending_ = false;
  // True only when the record page was asked for. An exception gives the fallback false, so keys
  // held for a new record are released below even if filling the data failed.
  const bool loading = CatchAtSite(
      CATCH_SITE(errorOwner_),
      [&] {
        if (record) {
          // The user types a new record's title right after "新建", before
          // its page is there; the caret is put into 标题 when it is.
          if (IsNewRecord(record)) host_.HoldPageKeys();
          LoadRecordData(record);
          Navigate(BuildEditRecordUrl(Control().GetDataObject()));
          return true;
        }
        // With no current record there is nothing to clear, so no second navigation is made.
        if (current_) {
          current_ = nullptr;
          Navigate(BlankPage());
        }
        return false;
      },
      false);
  // Only the record page ends a hold: the blank page runs no script.
  if (!loading) host_.ReleasePageKeys();
}

void CEditHtmController::OnShown() {
  if (!pending_) return;
  // The local reference keeps the record alive, because LoadRecord clears pendingRecord_ before it
  // uses its argument.
  CComPtr<ILIRecord> record = pendingRecord_;
  LoadRecord(record, false);
}

void CEditHtmController::OnDatabaseClosing() {
  // The waiting record goes too, or a later OnShown would load a record of the closed database.
  pendingRecord_ = nullptr;
  pending_ = false;
  ShowBlank();
}

void CEditHtmController::LoadRecordData(ILIRecord* record) {
  current_ = record;
  CEditorDataObject* data = Control().GetDataObject();
  if (!data) ThrowIfFailed(E_POINTER);
  const CComPtr<ISqlDatabase> database = CurrentDatabase();
  ::LoadRecordData(*data, record, Sources(database));
}

void CEditHtmController::OnLoadComplete() {
  // Focus comes before the script that puts the caret in the title, and both come before the held
  // keys are released. The catch site ends with this step, so a failed script cannot keep those
  // keys back or stop the read mark.
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    if (current_ && IsNewRecord(current_)) {
      host_.FocusPage();
      Control().CallScript1("FindtoField", "Title");
    }
  });
  // The keys typed while the page loaded go where the caret is now.
  host_.ReleasePageKeys();
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    tagReadMark mark;
    GetOperateConfig().GetReadMark(mark);
    const ReadMarkPlan plan = PlanReadMark(mark.MarkTime);
    // kAfter only arms the timer and OnReadMarkTimer marks later; kNow marks at once. Any other
    // kind leaves the record as it is.
    if (plan.kind == ReadMarkPlan::Kind::kAfter) {
      host_.StartReadMarkTimer(plan.milliseconds);
    } else if (plan.kind == ReadMarkPlan::Kind::kNow && current_) {
      // For a new record GetCurrentRecordId would give 0, so it is marked on the object itself. A
      // stored one is marked through the report window, which gets the id and 1.
      if (IsNewRecord(current_))
        ThrowIfFailed(current_->MarkRead(1), ILIRecord::kIID);
      else
        SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SET_RECORD_READ,
                    static_cast<WPARAM>(GetCurrentRecordId()), 1);
    }
  });
}

// Works on whatever record is current when the timer fires, with the same split between new and
// stored records as OnLoadComplete.
void CEditHtmController::OnReadMarkTimer() {
  host_.StopReadMarkTimer();
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    if (!current_) return;
    if (IsNewRecord(current_))
      ThrowIfFailed(current_->MarkRead(1), ILIRecord::kIID);
    else
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SET_RECORD_READ,
                  static_cast<WPARAM>(GetCurrentRecordId()), 1);
  });
}

void CEditHtmController::OnSave(bool commit) { SaveRecord(commit); }

bool CEditHtmController::SaveRecord(bool commit) {
  return CatchAtSite(
      CATCH_SITE(errorOwner_),
      [&] {
        if (!current_) ThrowIfFailed(E_POINTER, ILIRecord::kIID);
        CEditorDataObject* data = Control().GetDataObject();
        if (!data) ThrowIfFailed(E_POINTER);
        // Only a commit gets a database and a file keeper; an uncommitted save leaves both empty.
        const CComPtr<ISqlDatabase> database = commit ? CurrentDatabase() : nullptr;
        EditorSaveContext context;
        context.database = database.Get();
        context.setCurrentRecordId = [this](std::int32_t id) { host_.SetCurrentRecordId(id); };
        if (commit) context.keepFile = host_.AttachmentFileKeeper();
        try {
          SaveRecordData(*data, current_, commit, context);
        } catch (const EditorSaveCancelled&) {
          // The user stopped it; nothing was stored and nothing is said.
          return false;
        }
        // An uncommitted save stops here and does not clear the modified mark, because the changes
        // are not in the database yet.
        if (!commit) return true;
        // Set before the word processor is told. If that call throws, the failure is reported and
        // this method gives false, yet OnSaveRecord still sees the record as stored and informs
        // the other windows.
        lastSaveStored_ = true;
        Control().SetModified(false);
        if (wordNotifyFlag_) NotifyWordProcessor(GetCurrentRecordId());
        return true;
      },
      false);
}

bool CEditHtmController::OnSaveRecord() {
  if (!control_ || !current_) return false;
  bool wasNew = false;
  // Success comes back through this flag, not through the Save call. Clearing it first keeps an
  // earlier save from counting for this one: a cancelled or failed save leaves it false.
  lastSaveStored_ = false;
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    // Asked before the save, since a stored record is no longer new afterwards and the report
    // window has to learn which case it was.
    wasNew = IsNewRecord(current_);
    control_->Save(true);
  });
  if (!lastSaveStored_) return false;
  const std::int32_t liid = GetCurrentRecordId();
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RECORD_SAVED, wasNew ? 1 : 0,
              liid);
  SendMessage(GetRegisteredWindow(WindowNumbers::FormatView), LibraryMessages::WM_RECORD_SAVED, 0, 0);
  return true;
}

// A control that cannot answer is logged without a box and counts as unmodified, which leaves the
// command disabled.
bool CEditHtmController::CanSaveRecord() const {
  return control_ && current_ && CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return control_->IsModified(); }, false);
}

// The user's answer decides between two callbacks: one stores through OnSaveRecord, the other
// drops the changes by clearing the modified mark, without touching the record. An unmodified page
// returns 1 and no question is shown.
int CEditHtmController::CanLeaveRecord(int question) {
  if (!control_ || !CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return control_->IsModified(); }, false)) return 1;
  // A save that failed keeps the user on the record: leaving would drop the
  // changes the save could not store.
  return MayLeaveChanged(
             host_.AskSave(question), [&] { return OnSaveRecord(); },
             [&] { CatchAtSite(CATCH_SITE(errorOwner_), [&] { control_->SetModified(false); }); })
             ? 1
             : 0;
}

void CEditHtmController::FlushEdits() {
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    if (control_ && current_ && control_->IsModified()) control_->Save(false);
  });
}

void CEditHtmController::Refresh() {
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    if (!current_) return;
    // The edits are taken out of the page first, or reloading would lose them. Unlike FlushEdits
    // this does not look at the modified mark.
    Control().Save(false);
    Control().Reload();
  });
}

// Unlike Refresh this takes nothing from the page first, so the record's refreshed state replaces
// what was typed. The result is -1 only without a record; a failure inside is reported and still
// gives 0.
int CEditHtmController::ReloadFromDatabase() {
  if (!current_) return -1;
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    ThrowIfFailed(current_->Refresh(), ILIRecord::kIID);
    // A reference of its own, since LoadRecordData assigns current_ while it still needs its
    // argument.
    CComPtr<ILIRecord> record = current_;
    LoadRecordData(record);
    Navigate(pageAddress_);
  });
  return 0;
}

void CEditHtmController::FindReplace() {
  CUseHabit::Instance().RecordUse("FindReplace");
  CatchAtSite(CATCH_SITE(errorOwner_), [&] { Control().FindReplace(); });
}

// Works on the record passed in, which need not be the current one. GetRecordNote is asked only
// when GetNote succeeded but gave no note, and without a note from either the save fails.
std::int32_t CEditHtmController::SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) {
  return CatchAtSite(
      CATCH_SITE(errorOwner_),
      [&]() -> std::int32_t {
        if (!record || IsNewRecord(record)) return 0;
        CComPtr<ILINote> note;
        ThrowIfFailed(record->GetNote(&note), ILIRecord::kIID);
        if (!note) ThrowIfFailed(record->GetRecordNote(&note), ILIRecord::kIID);
        if (!note) ThrowIfFailed(E_POINTER, ILINote::kIID);
        ThrowIfFailed(note->SetContent(text), ILINote::kIID);
        ThrowIfFailed(note->SetFmtContent(fmtText), ILINote::kIID);
        ThrowIfFailed(record->Save(), ILIRecord::kIID);
        // The page's own changes are not in this save: the page stays
        // modified, so leaving the record still asks about them.
        return StoredId(record);
      },
      INoteEditorLink::kSaveFailed);
}

// The two modes are switched off even when the type is unknown; in that case typeGuid_ and the
// menu keep the values of the type before.
void CEditHtmController::InitTemplate(const std::string& typeGuid) {
  dictionaryMode_ = false;
  webTranslationMode_ = false;
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    CComPtr<ITemplate> found = FindTemplate(GetSysManager()->m_pTemplates.Get(), typeGuid);
    if (!found) return;
    typeGuid_ = typeGuid;
    COperateConfig& config = GetOperateConfig();
    host_.SetDisplayFieldMenu(
        BuildDisplayFieldMenu(found, typeGuid, [&](std::string_view name) { return config.IsMainField(name); }));
    // The page is only told to hide things; when both settings are on, no script call is made.
    if (!config.GetDisplayEmptyField()) Control().CallScript1("ShowEmptyField", false);
    if (!config.GetDisplayFactor()) Control().CallScript2("ShowField", "Factor", false);
  });
}

void CEditHtmController::ChangeTemplate(const std::string& typeGuid) {
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    // The typed text has to leave the page before the record's data is filled again and the page
    // is loaded anew.
    Control().Save(false);
    CEditorDataObject* data = Control().GetDataObject();
    if (!data) ThrowIfFailed(E_POINTER);
    CComPtr<ITemplate> found = FindTemplate(GetSysManager()->m_pTemplates.Get(), typeGuid);
    // An unknown type is stored as an empty value instead of failing.
    data->SetValue("Template", found ? Variant(CComPtr<IUnknown>(found.Get())) : Variant());
    if (current_) {
      CComPtr<ILIRecord> record = current_;
      LoadRecordData(record);
    }
    Navigate(pageAddress_);
    // The change of type is not committed yet, and the mark makes leaving the record ask about it.
    Control().SetModified(true);
  });
}

void CEditHtmController::SetBookmark(const std::string& itemIds) {
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    Json::CharReaderBuilder builder;
    // The list is a flat array, so little nesting is enough. jsoncpp throws when the limit is
    // passed, which is why the parse sits in a try: parsed then stays false and the text is
    // refused like any other bad list.
    builder["stackLimit"] = 4;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value ids;
    std::string errors;
    bool parsed = false;
    try {
      parsed = reader->parse(itemIds.data(), itemIds.data() + itemIds.size(), &ids, &errors);
    } catch (const Json::Exception&) {
    }
    if (!parsed || !ids.isArray())
      throw CComError(E_INVALIDARG, "页面的字段列表无效");
    CEditorDataObject* data = Control().GetDataObject();
    if (!data) ThrowIfFailed(E_POINTER);
    // Cleared only now, so a list that cannot be read leaves the old entries in place. Ids that
    // are no text, have no item or lack a name or SID are skipped one by one, and the rest keep
    // their order.
    bookmarks_.clear();
    for (const Json::Value& id : ids) {
      if (!id.isString()) continue;
      CComPtr<CEditorItem> item = data->FindItem(id.asString());
      if (!item) continue;
      const Variant sid = item->Value("SID");
      const Variant name = item->Value("Name");
      if (sid.Type() != VT_BSTR || name.Type() != VT_BSTR || sid.StringValue().empty() || name.StringValue().empty())
        continue;
      bookmarks_.push_back({name.StringValue(), sid.StringValue()});
    }
    host_.SetBookmarks(bookmarks_, bookmarkText_);
  });
}

void CEditHtmController::GotoBookmark(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= bookmarks_.size()) return;
  CatchAtSite(CATCH_SITE(errorOwner_), [&] {
    Control().CallScript1("GotoField", bookmarks_[static_cast<std::size_t>(index)].sid);
    // Remembered only after the script call went through, so a failed jump does not change what
    // SetBookmark selects next.
    bookmarkText_ = bookmarks_[static_cast<std::size_t>(index)].name;
  });
}

void CEditHtmController::LeftPopMenu() { host_.ShowDisplayFieldMenu(); }
