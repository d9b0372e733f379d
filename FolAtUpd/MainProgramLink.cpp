#include "FolAtUpd/MainProgramLink.h"

#include <sdbus-c++/sdbus-c++.h>

#include "FolIO/ISharedSettings.h"
#include "FolIO/IUserTable.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/DBusConnection.h"
#include "Platform/KernelObjects.h"

namespace {

// The main program's instance and its automation object on the bus.
constexpr const char* kMainProgramMutex = "Folivex4.0__Runing__";
constexpr const char* kName = "org.folivex.Folivex";
constexpr const char* kPath = "/org/folivex/Folivex/FvManager";
constexpr const char* kInterface = "org.folivex.Folivex.IFvManager";

// Runs calls on the main program's object; a failed call is dropped, as a
// popup has nobody to tell.
template <class Calls>
void CallMainProgram(Calls calls) {
  try {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), kName, kPath);
    calls(*proxy);
  } catch (const sdbus::Error&) {
  }
}

}  // namespace

bool CMainProgramLink::IsRunning() {
  Platform::CNamedMutex mutex;
  return mutex.Open(kMainProgramMutex);
}

std::string CMainProgramLink::OpenDatabaseFile() {
  if (!IsRunning()) return {};
  CComPtr<ISharedSettings> settings;
  if (FAILED(CreateInstance(CLSID_SharedSettings, &settings)) || !settings) return {};
  CComPtr<IUnknown> open;
  if (settings->GetOpenDatabase(&open) != S_OK || !open) return {};
  CComPtr<IUserTable> database;
  if (FAILED(open->QueryInterface(IUserTable::kIID, reinterpret_cast<void**>(&database))) || !database) return {};
  std::string path;
  if (FAILED(database->GetFilePath(&path))) return {};
  return path;
}

void CMainProgramLink::RefreshFolder(std::uint32_t folder) {
  CallMainProgram([&](sdbus::IProxy& proxy) {
    proxy.callMethod("RefreshFolder").onInterface(kInterface).withArguments(folder);
  });
}

void CMainProgramLink::SelectLIRecords(const std::string& ids) {
  CallMainProgram([&](sdbus::IProxy& proxy) {
    proxy.callMethod("SelectLIRecords").onInterface(kInterface).withArguments(ids, std::uint32_t{0}, false);
  });
}

void CMainProgramLink::ShowFolder(std::uint32_t folder) {
  CallMainProgram([&](sdbus::IProxy& proxy) {
    proxy.callMethod("SelectFolder").onInterface(kInterface).withArguments(folder, std::uint32_t{0}, true);
    proxy.callMethod("ActiveFolivex").onInterface(kInterface).withArguments(std::int32_t{0});
  });
}
