#pragma once
// The library tools (local search, duplicates, class labels, batch edit)
// build on the library's logic, so the library's windows cannot link theirs:
// the list and the folder tree reach the tools' windows only through these
// hooks, which the tools register at start (RegisterLibraryToolHooks). Until
// then a tool command is nobody's and a strategy command does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/WindowMessages.h"

class wxWindow;
struct IUserTable;

// The window that runs saved local-search strategies for the folder tree. It
// searches the database it was made for.
class IStrategyRunner {
 public:
  virtual ~IStrategyRunner() = default;
  // Shows the strategy's results in the list, limited by the filter text.
  virtual void Run(const std::string& name, const std::string& filter) = 0;
  // Closes the runner's window from inside an event: the window goes once
  // the event is done with.
  virtual void Close() = 0;
};

// The literature list as the tools read it.
class IToolList {
 public:
  virtual int GetRowCount() const = 0;
  // Row indexes in the order of selection.
  virtual std::vector<int> GetSelectedRows() const = 0;
  virtual int GetSelectedCount() const = 0;
  // The record id of a row in the list's order; 0 outside the rows.
  virtual std::int32_t GetRecordId(int row) const = 0;
  // The record ids of the selected rows.
  virtual std::vector<std::int32_t> GetSelectedRecordIds() const = 0;
  // The folder id or virtual-node code whose records the list holds; 0 for
  // none.
  virtual std::int32_t GetSourceNodeCode() const = 0;
  // The class labels of records changed: the list reads them again and shows
  // the focused record anew.
  virtual void ClassLabelsChanged() = 0;
  // The list's window: the owner of the tools' dialogs.
  virtual wxWindow* Window() const = 0;

 protected:
  ~IToolList() = default;
};

struct LibraryToolHooks {
  // The list's WM_COMMAND and WM_UPDATE_COMMAND_UI of the tool commands;
  // 0 lets the command go on down the frame's chain.
  std::function<LRESULT(IToolList& list, UINT message, WPARAM wParam)> listMessage;
  // The local-search dialog on the saved strategy `name` (empty: a new one);
  // true when the user saved it, `name` then holds the name it was saved as.
  std::function<bool(wxWindow* parent, std::string& name)> editStrategy;
  // A runner whose window belongs to `owner`.
  std::function<std::unique_ptr<IStrategyRunner>(wxWindow* owner, IUserTable* database)> makeStrategyRunner;
};

void SetLibraryToolHooks(LibraryToolHooks hooks);
const LibraryToolHooks& GetLibraryToolHooks();
