#pragma once
// IRunObject: a work item of a CThreadPoolEx. The pool calls OnBeforeRun and
// Run on one of its workers; Cancel comes from the thread that stops the
// pool, while Run may still be running, and asks it to end soon.

struct IUnknown;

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
  // Whether the item works on that object (the feed downloads compare
  // channels by their identity); most items stand for no object.
  virtual bool IsSameObject(IUnknown* /*object*/) { return false; }
  virtual void Cancel() = 0;
  // Called for an item the pool does not delete, once its worker no longer
  // holds it: from here on only the item's owner reaches it, so it may hand
  // itself on to a thread that deletes it.
  virtual void OnAfterRun() {}

 protected:
  ~IRunObject() = default;
};
