/*
 * Keeps the request rows of a database in memory and decides what happens to them. Load fills the
 * rows, RefreshQueries turns the open ones into query texts, and Apply brings the replies back
 * into rows and database. A state change is saved to the database before the row in memory takes
 * it, so a throwing call leaves that row with its old state. Row indexes hold only until the next
 * Load, Clear or DeleteRows. The free functions at the end judge a selection by its states alone.
 */
#include "Folivex/services/appeal/AppealList.h"

#include <algorithm>
#include <strings.h>

#include "FolIO/AttachmentStore.h"
#include "FolIO/ICollections.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/services/appeal/AppealDeal.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "SRC/VariantToString.h"

namespace {

Variant Column(IAppeal* appeal, std::int32_t column) {
  Variant value;
  ThrowIfFailed(appeal->GetValue(column, &value), IAppeal::kIID);
  return value;
}

// A value that yields no integer counts as 0, so an unfilled number column does not stop the
// loading.
int IntColumn(IAppeal* appeal, std::int32_t column) {
  return static_cast<int>(IntegerOfVariant(Column(appeal, column)).value_or(0));
}

bool Any(const std::vector<int>& states, std::initializer_list<int> wanted) {
  return std::any_of(states.begin(), states.end(),
                     [&](int s) { return std::find(wanted.begin(), wanted.end(), s) != wanted.end(); });
}

}  // namespace

// The icon is an index into the image list, so these numbers must match the order in which
// AddImages of the list view adds its pictures. A state not named here falls to the default and is
// shown as expired.
AppealStateLook LookOfAppealState(int state) {
  switch (state) {
    case kAppealWaiting: return {0, "未应助"};
    case kAppealTaken: return {1, "已领取"};
    case kAppealDelivered: return {2, "已应助"};
    case kAppealDownloaded: return {4, "已下载"};
    default: return {3, "已过期"};
  }
}

// The old rows go first, so after an exception the list holds no row of the previous database,
// only those read before the failure.
void CAppealList::Load(IUserTable* database) {
  rows_.clear();
  if (!database) throw CComError(E_POINTER, "没有打开的数据库");
  CComPtr<IUnknownCollection> appeals;
  ThrowIfFailed(database->GetAppeals(&appeals), IUserTable::kIID);
  if (!appeals) throw CComError(E_POINTER, "没有全文求助记录");
  std::int32_t count = 0;
  ThrowIfFailed(appeals->get_Count(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(appeals->get_Item(i, &item));
    CReferRecord row;
    row.appeal = item.QueryInterface<IAppeal>();
    // A skipped item leaves no gap: positions in rows_ can be lower than positions in the
    // collection.
    if (!row.appeal) continue;
    IAppeal* a = row.appeal.Get();
    row.liid = IntColumn(a, 1);
    row.time = VariantToString(Column(a, 2));
    row.state = IntColumn(a, 3);
    row.thid = IntColumn(a, 4);
    row.reftoken = VariantToString(Column(a, 5));
    row.title = VariantToString(Column(a, 6));
    row.journal = VariantToString(Column(a, 7));
    row.pmid = VariantToString(Column(a, 8));
    row.year = VariantToString(Column(a, 9));
    rows_.push_back(std::move(row));
  }
}

// Delivered, downloaded and expired rows are not asked about again. With 120 waiting or taken rows
// the loop closes two batches of 50 and the last line adds one of 20; with none the result is
// empty.
std::vector<std::string> CAppealList::RefreshQueries() const {
  std::vector<std::string> queries;
  std::vector<std::pair<int, std::string>> batch;
  for (const CReferRecord& row : rows_) {
    if (row.state != kAppealWaiting && row.state != kAppealTaken) continue;
    batch.emplace_back(row.thid, row.reftoken);
    if (batch.size() == kRefreshBatch) {
      queries.push_back(MakeAppealQuery(batch));
      batch.clear();
    }
  }
  if (!batch.empty()) queries.push_back(MakeAppealQuery(batch));
  return queries;
}

int CAppealList::FindRecordByLiid(std::int32_t liid) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].liid == liid) return static_cast<int>(i);
  return -1;
}

// Both the number and the token must match; the token is compared without regard to ASCII case.
int CAppealList::FindRecordByThid(int thid, const std::string& reftoken) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].thid == thid && strcasecmp(rows_[i].reftoken.c_str(), reftoken.c_str()) == 0)
      return static_cast<int>(i);
  return -1;
}

// A reply item finds its row by LIID, or by thid and token when its LIID is 0; items without a row
// are ignored. Gone rows are only copied into the result and stay in the list until the caller
// passes them to DeleteRows.
CAppealList::Applied CAppealList::Apply(const std::vector<AppealReplyItem>& items) {
  Applied applied;
  for (const AppealReplyItem& item : items) {
    const int found = item.liid != 0 ? FindRecordByLiid(item.liid) : FindRecordByThid(item.thid, item.reftoken);
    if (found < 0) continue;
    CReferRecord& row = rows_[static_cast<std::size_t>(found)];
    // A full text already in the library is the user's, whatever the
    // service says of the request now.
    if (row.state == kAppealDownloaded) continue;
    if (item.state == kAppealGone) {
      applied.gone.push_back(row);
      continue;
    }
    // An unchanged state costs no write and is not reported, so a delivery is announced only on
    // the refresh that first sees it.
    if (item.state == row.state) continue;
    ThrowIfFailed(row.appeal->PutValue(3, Variant(static_cast<std::int32_t>(item.state))), IAppeal::kIID);
    ThrowIfFailed(row.appeal->Save(), IAppeal::kIID);
    row.state = item.state;
    applied.changed.push_back(row.liid);
    if (item.state == kAppealDelivered) applied.delivered = true;
  }
  return applied;
}

// The argument must not be Rows() itself, because rows_ shrinks during the loop. Rows are matched
// by their interface pointer, so they must come from the current Load.
void CAppealList::DeleteRows(const std::vector<CReferRecord>& rows) {
  for (const CReferRecord& gone : rows) {
    ThrowIfFailed(gone.appeal->Delete(), IAppeal::kIID);
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const CReferRecord& r) { return r.appeal.Get() == gone.appeal.Get(); }),
                rows_.end());
  }
}

void CAppealList::MarkDownloaded(std::size_t index) {
  CReferRecord& row = rows_.at(index);
  ThrowIfFailed(row.appeal->PutValue(3, Variant(static_cast<std::int32_t>(kAppealDownloaded))), IAppeal::kIID);
  ThrowIfFailed(row.appeal->Save(), IAppeal::kIID);
  row.state = kAppealDownloaded;
}

bool CAppealList::StoreFullText(IUserTable* database, std::size_t index, const std::filesystem::path& file,
                                const std::string& extension) {
  // Declared before the first call that can throw, so the fetched file is removed on each way out.
  // The error_code form of remove keeps a failed removal from throwing out of the destructor.
  struct RemoveFile {
    const std::filesystem::path& path;
    ~RemoveFile() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } remove{file};
  const CReferRecord& row = rows_.at(index);
  CComPtr<ILIRecord> record;
  ThrowIfFailed(database->GetRecord(row.liid, nullptr, &record), IUserTable::kIID);
  if (!record) return false;
  CComPtr<ILIAdjunct> adjunct;
  // The extension is appended as it comes: ".pdf" gives "AppealResult.pdf".
  ThrowIfFailed(record->AddAdjunct("全文文件", Variant(file.string()), "AppealResult" + extension,
                                   kAdjunctFullText | kAdjunctSaveToDB, &adjunct),
                ILIRecord::kIID);
  // Only after the attachment is stored; a failure above leaves the row's state alone, and the
  // full text can be fetched again.
  MarkDownloaded(index);
  return true;
}

std::vector<std::filesystem::path> FullTextFilesOf(IUserTable* database, std::int32_t liid) {
  std::vector<std::filesystem::path> files;
  if (!database) return files;
  std::string path;
  ThrowIfFailed(database->GetFilePath(&path), IUserTable::kIID);
  CComPtr<IUnknown> handle;
  ThrowIfFailed(database->GetConnection(&handle), IUserTable::kIID);
  const FolIO::AttachmentStore store(path);
  SqlConnection(handle.Get())
      .ForEach("SELECT Tag,Link FROM Adjunct WHERE TableID=1 AND LIID=?", {Variant(liid)},
               [&](int n, const char* const* values, const int*) {
                 if (n < 2 || !values[0] || !values[1]) return 1;
                 // Tag carries further flags beside the kind, such as the save flag set in
                 // StoreFullText, so it is masked before the comparison.
                 if ((std::atoi(values[0]) & kAdjunctKindMask) != kAdjunctFullText) return 1;
                 // A name PathOf rejects costs only that attachment; the others are still
                 // returned.
                 try {
                   files.push_back(store.PathOf(values[1]));
                 } catch (const CComError&) {
                 }
                 return 1;
               });
  return files;
}

// One fitting row is enough to enable a command, while the refusals below need every row to fit.
// With one waiting and one taken row, cancelling is enabled but CancelRefusal then explains why it
// cannot go on. An empty selection enables nothing.
bool CanFetchAppeals(const std::vector<int>& states) { return Any(states, {kAppealDelivered, kAppealDownloaded}); }
bool CanCancelAppeals(const std::vector<int>& states) { return Any(states, {kAppealWaiting}); }
bool CanDeleteAppeals(const std::vector<int>& states) { return Any(states, {kAppealExpired, kAppealDownloaded}); }

std::optional<std::string> CancelRefusal(const std::vector<int>& states) {
  if (states.empty()) return "请选择需要取消求助的记录";
  for (int s : states)
    if (s != kAppealWaiting) return "已经处理或完成的求助不能取消";
  return std::nullopt;
}

std::optional<std::string> DeleteRefusal(const std::vector<int>& states) {
  if (states.empty()) return "请选择需要删除的求助记录";
  for (int s : states)
    if (s != kAppealExpired && s != kAppealDownloaded) return "只有已过期或者已下载的求助记录才能删除";
  return std::nullopt;
}
