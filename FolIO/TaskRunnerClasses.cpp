// The task runners join the class registry when the engine library is
// loaded.

#include "FolIO/TaskPool.h"
#include "FolIO/TaskQueue.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool kTaskRunnerClassesRegistered = [] {
  auto& registry = CClassRegistry::Instance();
  registry.RegisterCreatableClass<CTaskPool>(CLSID_TaskPool, {"FolIO.TaskPool"});
  registry.RegisterCreatableClass<CTaskQueue>(CLSID_TaskQueue, {"FolIO.TaskQueue"});
  return true;
}();

}  // namespace
