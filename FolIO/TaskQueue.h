#pragma once
// CTaskQueue: the on-demand runner. Tasks pushed to it run in the order they
// came on its workers, which wait for tasks from Start to Stop.

#include <deque>

#include "FolIO/TaskRunner.h"

class CTaskQueue final : public CTaskRunner<ITaskQueue> {
 public:
  ~CTaskQueue() override = default;

  // ITaskRunner: also stops the queued tasks, so that none of them stays
  // waiting.
  HRESULT Stop() override;

  // ITaskQueue
  HRESULT Add(ITask* const* tasks, std::int32_t count) override;
  HRESULT Remove(ITask* const* tasks, std::int32_t count) override;

 private:
  bool IsRunning() const override;
  void Work() override;
  // Under lock_.
  bool IsQueued(ITask* task) const;
  static bool HasToldItsEnd(ITask* task);

  std::deque<CComPtr<ITask>> queue_;
};
