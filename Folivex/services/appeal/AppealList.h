#pragma once
// CAppealList: the request rows of the current database as the request list
// shows them, and what the list decides about them: which requests a state
// query names, what a reply does to a row, which commands a selection
// allows. The list view (CAppealListView) draws it and runs its commands;
// this class holds no window and is tested against a real database.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "Folivex/services/appeal/AppealReply.h"
#include "Platform/ComPtr.h"

// One row of the request list: the request row of the database with what
// the list shows of it. The state's picture and tooltip follow the state
// (LookOfAppealState), drawn anew whenever the state changes.
struct CReferRecord {
  CComPtr<IAppeal> appeal;
  std::int32_t liid = 0;
  int state = kAppealWaiting;
  int thid = 0;
  std::string reftoken;
  std::string title;
  std::string journal;
  std::string pmid;
  std::string year;
  std::string time;
};

// The state's picture in the list's image list and its tooltip.
struct AppealStateLook {
  int icon;
  const char* tooltip;
};
AppealStateLook LookOfAppealState(int state);

class CAppealList {
 public:
  // A state query names at most this many requests.
  static constexpr std::size_t kRefreshBatch = 50;

  // Reads every request row of the database; a failing engine call throws
  // CComError.
  void Load(IUserTable* database);
  void Clear() { rows_.clear(); }
  const std::vector<CReferRecord>& Rows() const { return rows_; }

  // The state queries for the rows waiting or taken, kRefreshBatch requests
  // each.
  std::vector<std::string> RefreshQueries() const;

  struct Applied {
    bool delivered = false;        // a row became delivered
    std::vector<std::int32_t> changed;  // LIIDs of the rows whose state changed
    std::vector<CReferRecord> gone;   // rows the service no longer has
  };
  // Writes the replied states into the rows and the database. A row already
  // downloaded stays as it is. The rows the service no longer has are taken
  // out of the list and handed back for RemoveRows (not done on a failed
  // refresh).
  Applied Apply(const std::vector<AppealReplyItem>& items);

  // Deletes the rows from the database and the list.
  void DeleteRows(const std::vector<CReferRecord>& rows);
  // The fetched row's state becomes "downloaded"; saved at once.
  void MarkDownloaded(std::size_t index);

  // Files the fetched full text as the record's "全文文件" attachment (the
  // database keeps its own copy) and marks the row downloaded. The fetched
  // file goes in every case. False, with nothing changed, when the record
  // is no longer in the database; a failing engine call throws CComError.
  bool StoreFullText(IUserTable* database, std::size_t index, const std::filesystem::path& file,
                     const std::string& extension);

  // The row's index, or -1.
  int FindRecordByLiid(std::int32_t liid) const;
  int FindRecordByThid(int thid, const std::string& reftoken) const;

 private:
  std::vector<CReferRecord> rows_;
};

// The record's full-text files ("全文文件" attachments kept in the
// database's attachment folder), in the order of the attachments. A stored
// name that is not a plain file name is passed over.
std::vector<std::filesystem::path> FullTextFilesOf(IUserTable* database, std::int32_t liid);

// Enable rules of the list's commands over the states of the selected rows.
bool CanFetchAppeals(const std::vector<int>& states);
bool CanCancelAppeals(const std::vector<int>& states);
bool CanDeleteAppeals(const std::vector<int>& states);
// Why the command refuses the selection; nothing when it may go on.
std::optional<std::string> CancelRefusal(const std::vector<int>& states);
std::optional<std::string> DeleteRefusal(const std::vector<int>& states);
