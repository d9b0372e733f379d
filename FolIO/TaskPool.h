#pragma once
// CTaskPool: the scheduled runner. Its workers ask the task source for the
// next task until it has none left and then end; the pool runs while one of
// them does. Wake starts workers again for tasks that came since.

#include "FolIO/TaskRunner.h"

class CTaskPool final : public CTaskRunner<ITaskPool> {
 public:
  ~CTaskPool() override = default;

  // ITaskPool
  HRESULT SetTaskSource(ITaskManager* source) override;
  HRESULT Wake(std::int32_t count) override;

 private:
  bool IsRunning() const override;
  void Work() override;

  CComPtr<ITaskManager> source_;
};
