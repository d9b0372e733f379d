#pragma once
// The records a batch edit or batch replace works on, by the scope the user
// chose: the folder selected in the folder tree (with the folders below
// it), the rows of the literature list, its selected rows, or the whole
// database.

#include "FolIO/ILIFolder.h"
#include "Platform/ComPtr.h"

#include <cstdint>
#include <functional>
#include <vector>

struct IUserTable;

// In the order of the dialogs' lists.
enum BatchScope : int {
  kScopeSelectedFolder = 0,  // 选中目录的所有文献
  kScopeListAll = 1,         // 列表中的所有文献
  kScopeListSelected = 2,    // 列表中选中的文献
  kScopeDatabase = 3,        // 当前数据库中的所有文献
};

// What the scopes read of the literature list, asked when a run starts.
class IBatchRecordList {
 public:
  virtual int GetRowCount() const = 0;
  // Row indexes in the order of selection.
  virtual std::vector<int> GetSelectedRows() const = 0;
  // The record id of a row in the list's order; 0 outside the rows.
  virtual std::int32_t GetRecordId(int row) const = 0;
  // The folder id or virtual-node code whose records the list holds; 0
  // for none.
  virtual std::int32_t GetSourceNodeCode() const = 0;

 protected:
  ~IBatchRecordList() = default;
};

// Called before item i of n is gathered.
using BatchGatherProgress = std::function<void(int index, int count)>;

// The records a run works on, by id: a run loads, changes and stores one at
// a time, so its memory does not grow with the scope. A record of a list
// scope is read with the folder the list shows (null for a virtual node and
// for the folder scopes).
struct BatchRecordIds {
  std::vector<std::int32_t> ids;
  CComPtr<ILIFolder> folder;
};

// The records of the scope, in list order, selection order or the order
// of the folder's records. The folder tree's selection is asked of window
// 17; without a list (null) the list scopes gather nothing. A failing
// engine call is thrown.
BatchRecordIds CollectBatchRecords(IUserTable& database, BatchScope scope, const IBatchRecordList* list,
                                   const BatchGatherProgress& progress);
