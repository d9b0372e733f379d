#pragma once
// IRunObject: a work item of a CThreadPoolEx. The pool calls OnBeforeRun and
// Run on one of its workers; Cancel comes from the thread that stops the
// pool, while Run may still be running, and asks it to end soon.

class IRunObject {
 public:
  virtual void OnBeforeRun() = 0;
  virtual void Run() = 0;
  // True: the pool destroys the item after Run, and when it drops the item
  // from its queue. False: the owner keeps and deletes it.
  virtual bool IsAutoDelete() = 0;
  virtual void Destroy() = 0;
  // Whether two items stand for the same job.
  virtual bool IsSame(IRunObject* other) = 0;
  virtual void Cancel() = 0;

 protected:
  ~IRunObject() = default;
};
