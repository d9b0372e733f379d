#include "SRC/FreeFileDownload.h"

#include <dlfcn.h>

#include <mutex>

#include "Platform/ProgramFolder.h"

namespace {

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

FreeFileDownloadFactory& Factory() {
  static FreeFileDownloadFactory factory;
  return factory;
}

FullTextLinkDownload& LinkDownload() {
  static FullTextLinkDownload download;
  return download;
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

DownloadPdfFunc FindLoadedDownloadPdf() {
  // Only a plug-in the engine has loaded already counts: loading it here
  // would run its code outside the engine's plug-in checks.
  const std::string path = (Platform::GetProgramFolder() / "Plugins" / "Ncbiscan.ipm").string();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!module) return nullptr;
  void* function = ::dlsym(module, "DownloadPDF");
  ::dlclose(module);  // drops only the reference RTLD_NOLOAD took
  return reinterpret_cast<DownloadPdfFunc>(function);
}

void SetFullTextLinkDownload(FullTextLinkDownload download) {
  std::lock_guard guard(FactoryLock());
  LinkDownload() = std::move(download);
}

FullTextLinkDownload GetFullTextLinkDownload() {
  std::lock_guard guard(FactoryLock());
  return LinkDownload();
}
