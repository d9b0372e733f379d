#include "SRC/FreeFileDownload.h"

#include <mutex>

namespace {

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

FreeFileDownloadFactory& Factory() {
  static FreeFileDownloadFactory factory;
  return factory;
}

}  // namespace

void SetFreeFileDownloadFactory(FreeFileDownloadFactory factory) {
  std::lock_guard guard(FactoryLock());
  Factory() = std::move(factory);
}

FreeFileDownloadFactory GetFreeFileDownloadFactory() {
  std::lock_guard guard(FactoryLock());
  return Factory();
}
