#pragma once
// The record-update task (background task kind 2) as the main frame uses it.
// Its manager, its result list and the result dialog belong to the online
// services, which install a maker here; without one a record update that is
// asked for only shows its state in the task tip.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/WindowMessages.h"

class IUpdateBackworkManager {
 public:
  virtual ~IUpdateBackworkManager() = default;
  // Queues the records for an update.
  virtual void AddItems(const std::vector<std::uint32_t>& recordIds) = 0;
  // True while a queued record has not finished.
  virtual bool HasUnfinishedItem() const = 0;
  // Stops the pool and forgets every item.
  virtual void Clear() = 0;
  // Rebuilds the plug-in lists before the next run.
  virtual void RequestReset() = 0;
  // Shows the result dialog modally over the owner with the result list a
  // finished run posted; the dialog owns the list and frees it.
  virtual void ShowResults(LPARAM resultList, HWND owner) = 0;
};

// The maker the main frame calls once, when it is created; the manager
// posts its end to `mainWindow`. An empty maker takes it away.
using UpdateBackworkManagerMaker = std::function<std::unique_ptr<IUpdateBackworkManager>(HWND mainWindow)>;
void SetUpdateBackworkManagerMaker(UpdateBackworkManagerMaker maker);
bool HasUpdateBackworkManagerMaker();
std::unique_ptr<IUpdateBackworkManager> MakeUpdateBackworkManager(HWND mainWindow);
