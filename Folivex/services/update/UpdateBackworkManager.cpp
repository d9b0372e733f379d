/*
 * Updates records in the background by asking search plug-ins for candidates. AddItems makes one
 * item per record id and queues it; a worker reads the record, picks a plug-in list by its title
 * and asks the plug-ins in turn until one finds something or the item is cancelled. The item then
 * sets its status and reports through the shared link to OnItemDone, which posts the list once no
 * item in it waits. A report takes the link's lock, then the manager's, then an item's hold lock,
 * and other paths must keep that order.
 */
#include "Folivex/services/update/UpdateBackworkManager.h"

#include "FolIO/IImportManage.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/onlinesearch/SearchPluginOrder.h"
#include "Platform/ComError.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/TraceLog.h"
#include "SRC/VariantToString.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

// The fields an item keeps, by their field ids.
constexpr std::int32_t kTitleField = 7;
constexpr std::int32_t kMagazineField = 23;
constexpr std::int32_t kPubYearField = 27;
constexpr std::int32_t kAuthorField = 16;
// How many candidates a plug-in is asked for.
constexpr std::int32_t kCandidates = 5;

std::string FieldText(ILIRecord* record, std::int32_t field) {
  Variant value;
  ThrowIfFailed(record->GetField(Variant(field), &value), ILIRecord::kIID);
  return VariantToString(value);
}

}  // namespace

// --- plug-in lists ---------------------------------------------------------------

std::vector<std::string> UpdatePlugins::ChineseList(const std::string& order) {
  // The settings page reads the same text the same way.
  std::vector<std::string> list;
  for (const int number : SearchPluginOrder::Parse(order))
    if (const SearchPluginOrder::Database* database = SearchPluginOrder::FindDatabase(number))
      list.emplace_back(database->PluginId);
  return list;
}

// Continuation bytes are 0x80 to 0xBF and cannot match, so testing single bytes is enough: U+00FF
// is C3 BF and gives false, U+0100 is C4 80 and gives true. The cast matters where char is signed,
// since such bytes would then compare as negative.
bool UpdatePlugins::NeedsChineseList(const std::string& title) {
  // In UTF-8 every character above U+00FF starts with a byte of 0xC4 or more.
  return std::any_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC4; });
}

// --- the item ----------------------------------------------------------------------

UpdateBackworkItem::UpdateBackworkItem(std::uint32_t recordId, std::vector<std::string> plugins,
                                       std::vector<std::string> englishPlugins,
                                       std::shared_ptr<UpdateManagerLink> manager)
    : recordId_(recordId),
      chinesePlugins_(std::move(plugins)),
      englishPlugins_(std::move(englishPlugins)),
      manager_(std::move(manager)) {}

void UpdateBackworkItem::Run() {
  {
    std::lock_guard guard(holdLock_);
    held_ = true;
  }
  // A failure must not skip the steps below, or the item would stay waiting and the run would not
  // count as finished.
  try {
    Search();
  } catch (const std::exception& error) {
    TRACE_LOG(TraceLevel::Exception, "Exception:%s[Exception:5]", error.what());
  } catch (...) {
    TRACE_LOG(TraceLevel::Exception, "Exception:unknown[Exception:0]");
  }
  // Only a waiting item becomes kDone; a kRecordGone set by Search stays. This has to come before
  // Report: OnItemDone looks for waiting items, and the last one would still count itself, so the
  // list would not be posted.
  int waiting = kWaiting;
  status_.compare_exchange_strong(waiting, kDone);
  Report();
}

void UpdateBackworkItem::Search() {
  CSysManager* system = GetSysManager();
  const CComPtr<IUserTable> database = system->GetDatabase();
  CComPtr<ILIRecord> record;
  // GetRecord takes a signed id, so one above 0x7FFFFFFF is not looked up and ends as kRecordGone,
  // like a missing database or record.
  if (database && recordId_ <= 0x7FFFFFFFu)
    database->GetRecord(static_cast<std::int32_t>(recordId_), nullptr, &record);
  if (!record) {
    status_ = kRecordGone;
    return;
  }
  title_ = FieldText(record.Get(), kTitleField);
  magazine_ = FieldText(record.Get(), kMagazineField);
  year_ = FieldText(record.Get(), kPubYearField);
  author_ = FieldText(record.Get(), kAuthorField);

  const std::vector<std::string>& plugins =
      UpdatePlugins::NeedsChineseList(title_) ? chinesePlugins_ : englishPlugins_;
  for (const std::string& plugin : plugins) {
    // Cancel only sets a flag that is read here, between plug-ins; a call already inside a plug-in
    // runs to its end.
    if (cancel_.load()) break;
    // A plug-in that fails leaves the record to the next one.
    try {
      if (Ask(plugin)) break;
    } catch (const std::exception& error) {
      TRACE_LOG(TraceLevel::Exception, "Exception:%s %s[Exception:5]", plugin.c_str(), error.what());
    }
  }
}

bool UpdateBackworkItem::Ask(const std::string& pluginId) {
  CSysManager* system = GetSysManager();
  const CComPtr<IImportManage> manage = system->m_pImportManage;
  const CComPtr<IUserTable> database = system->GetDatabase();
  if (!manage || !database) throw std::runtime_error("no import manager or database");
  CComPtr<IPluginTask> task;
  ThrowIfFailed(manage->CreateTask(Variant(pluginId), database.Get(), &task), IImportManage::kIID);
  if (!task) throw std::runtime_error("no task for the plug-in");
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kSearchType), Variant::Integer(VT_INT, kSearchUpdateInBackground)));
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kPreviewForUpdate), Variant::Integer(VT_I2, 0)));
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kPdfUpdateId), Variant(recordId_)));
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kDefaultTitle), Variant(title_)));
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kDefaultMagazine), Variant(magazine_)));
  ThrowIfFailed(task->PutValue(std::string(TaskValue::kDefaultPubYear), Variant(year_)));
  ThrowIfFailed(task->Run(kCandidates), IPluginTask::kIID);
  CComPtr<IIORecordset> found;
  ThrowIfFailed(task->GetResultRecords(kAllRecords, &found), IPluginTask::kIID);
  // Kept even when empty, so a later plug-in's answer replaces an earlier one, while a plug-in
  // that throws before this line leaves the earlier answer in place. A null set or a failed count
  // reads as 0 and sends Search on to the next plug-in.
  results_ = found;
  std::int32_t count = 0;
  if (results_ && FAILED(results_->get_Count(&count))) count = 0;
  return count > 0;
}

void UpdateBackworkItem::Report() {
  // The lock is held for the whole report, so the manager's destructor, which needs it to cut the
  // link, cannot finish while OnItemDone runs.
  std::lock_guard guard(manager_->lock);
  if (manager_->manager) manager_->manager->OnItemDone();
}

// A held item is only marked, and OnAfterRun deletes it. The inner block ends before the delete so
// that the mutex is not destroyed while locked. The caller must not use the item afterwards in
// either case.
void UpdateBackworkItem::Destroy() {
  {
    std::lock_guard guard(holdLock_);
    if (held_) {
      given_up_ = true;
      return;
    }
  }
  delete this;
}

void UpdateBackworkItem::OnAfterRun() {
  {
    std::lock_guard guard(holdLock_);
    held_ = false;
    if (!given_up_) return;
  }
  delete this;
}

bool UpdateBackworkItem::IsSame(IRunObject* other) {
  const auto* item = dynamic_cast<UpdateBackworkItem*>(other);
  return item && item->recordId_ == recordId_;
}

UpdateResultList::~UpdateResultList() {
  for (const auto& [id, item] : pairs_)
    if (item) item->Destroy();
}

// --- the manager ------------------------------------------------------------------

CUpdateBackworkManager::CUpdateBackworkManager(HWND mainWindow, ResultShower showResults)
    : mainWindow_(mainWindow), showResults_(std::move(showResults)), link_(std::make_shared<UpdateManagerLink>()) {
  link_->manager = this;
  RebuildPluginLists();
}

CUpdateBackworkManager::~CUpdateBackworkManager() {
  Clear();
  std::lock_guard guard(link_->lock);
  link_->manager = nullptr;
}

// The caller must hold lock_. Superseded items are not counted, so they hold back neither the
// result list nor a rebuild.
bool CUpdateBackworkManager::AnyWaiting() const {
  return std::any_of(items_.begin(), items_.end(), [](const auto& pair) {
    return pair.second->GetStatus() == UpdateBackworkItem::kWaiting;
  });
}

bool CUpdateBackworkManager::IsRunning() const {
  std::lock_guard guard(lock_);
  return AnyWaiting();
}

void CUpdateBackworkManager::RequestReset() {
  std::lock_guard guard(lock_);
  rebuild_ = true;
}

void CUpdateBackworkManager::RebuildPluginLists() {
  // AddItems calls this with lock_ already held, which needs the recursive mutex.
  std::lock_guard guard(lock_);
  if (AnyWaiting()) {
    rebuild_ = true;
    return;
  }
  englishPlugins_ = {UpdatePlugins::kPubMed};
  chinesePlugins_ = UpdatePlugins::ChineseList(GetOperateConfig().GetSearchPluginOrder());
  rebuild_ = false;
}

std::vector<std::string> CUpdateBackworkManager::ChinesePlugins() const {
  std::lock_guard guard(lock_);
  return chinesePlugins_;
}

std::vector<std::string> CUpdateBackworkManager::EnglishPlugins() const {
  std::lock_guard guard(lock_);
  return englishPlugins_;
}

void CUpdateBackworkManager::AddItems(const std::vector<std::uint32_t>& recordIds) {
  // Held through the whole loop: OnItemDone needs the same lock, so an item that ends at once
  // cannot post the list before the remaining ids are in it.
  std::lock_guard guard(lock_);
  if (rebuild_) RebuildPluginLists();
  if (!pool_.Start()) {
    TRACE_LOG(TraceLevel::Exception, "the record update's workers could not start");
    return;
  }
  for (const std::uint32_t id : recordIds) {
    auto* item = new UpdateBackworkItem(id, chinesePlugins_, englishPlugins_, link_);
    const auto listed =
        std::find_if(items_.begin(), items_.end(), [id](const auto& pair) { return pair.first == id; });
    if (listed == items_.end()) {
      items_.emplace_back(id, item);
    } else {
      // The record shows once, with the later item; the earlier one ends
      // soon and is given up when it reports.
      listed->second->Cancel();
      superseded_.push_back(listed->second);
      // The pair keeps its place: ids 5, 8, 5 end as 5 with its second item, then 8.
      listed->second = item;
    }
    pool_.AddTask(item, 1);
  }
}

void CUpdateBackworkManager::OnItemDone() {
  std::lock_guard guard(lock_);
  // Superseded items that have ended are given up; a worker still holding
  // one lets it go after this report.
  std::erase_if(superseded_, [](UpdateBackworkItem* item) {
    if (item->GetStatus() == UpdateBackworkItem::kWaiting) return false;
    item->Destroy();
    return true;
  });
  // The list is empty when a superseded or cleared item reports late, after the others have gone;
  // no empty list is posted then.
  if (items_.empty() || AnyWaiting()) return;
  auto* list = new UpdateResultList(std::move(items_));
  items_.clear();
  // Once posted, the list belongs to the receiver, which may free it while this worker still holds
  // its item; Destroy then only marks that item.
  if (!::PostMessage(mainWindow_, WM_TASK_FINISHED, kTaskRecordUpdate, reinterpret_cast<LPARAM>(list))) {
    TRACE_LOG(TraceLevel::Unexpected, "the record update's results found no main window");
    delete list;
  }
}

void CUpdateBackworkManager::Clear() {
  // A finishing item takes the lock to report: the pool stops first.
  pool_.Stop();
  std::lock_guard guard(lock_);
  for (const auto& [id, item] : items_) item->Destroy();
  items_.clear();
  for (UpdateBackworkItem* item : superseded_) item->Destroy();
  superseded_.clear();
}

void CUpdateBackworkManager::ShowResults(LPARAM resultList, HWND owner) {
  // Ownership is taken before the checks, so the list is freed even without a shower. A posted
  // value may be passed here only once, as a second call would free it again.
  std::unique_ptr<UpdateResultList> list(reinterpret_cast<UpdateResultList*>(resultList));
  if (list && showResults_) showResults_(std::move(list), owner);
}
