// The program of the two-process single-instance tests, started as the
// program itself would be:
//
//   singleinstance_child <instance name> <journal file> [file to hand over]
//
// The first instance serves the automation object on the session bus with a
// main frame that writes what reaches it into the journal ("first",
// "activate", "import <file> <filter>", "refuse <message>"), reports that it
// is ready through the start event and runs until a client calls Quit.
// A second instance hands its file over and ends.
//
// Exit codes: 0 after Quit, 1 bad command line, 2 second instance that
// handed its file over (or had none), 3 second instance whose hand-over
// failed, 4 the automation service could not start.
#include <clocale>
#include <cstdio>
#include <fstream>
#include <string>

#include <wx/evtloop.h>
#include <wx/init.h>

#include "Folivex/core/FvManager.h"
#include "Folivex/core/FvManagerServer.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/startup/HandedFile.h"
#include "Folivex/shell/startup/SingleInstance.h"
#include "Platform/ClassRegistry.h"
#include "Platform/DBusConnection.h"

namespace {

class Journal {
 public:
  explicit Journal(std::string path) : path_(std::move(path)) {}
  void Write(const std::string& line) const {
    std::ofstream out(path_, std::ios::app);
    out << line << '\n';
  }

 private:
  std::string path_;
};

class MainFrame final : public Platform::MessageTarget, public IHandedFileTarget {
 public:
  MainFrame(const CSingleInstance& instance, const Journal& journal) : instance_(instance), journal_(journal) {
    RegisterWindow(WindowNumbers::MainFrame, GetSafeHwnd());
  }

  void ImportHandedFile(const std::string& fileName, std::string_view filterId) override {
    journal_.Write("import " + fileName + " " + std::string(filterId));
  }
  void RefuseHandedFile(const std::string& message) override { journal_.Write("refuse " + message); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    if (message == WM_OPEN_HANDED_FILE) OnOpenHandedFile(instance_, *this);
    return 0;
  }

 private:
  const CSingleInstance& instance_;
  const Journal& journal_;
};

int RunFirstInstance(CSingleInstance& instance, const Journal& journal) {
  wxConsoleEventLoop loop;
  FvManagerHooks hooks;
  hooks.activateWindow = [&](HWND) { journal.Write("activate"); };
  hooks.quit = [&] { loop.Exit(); };
  CFvManager::SetHooks(hooks);

  RegisterFvManagerClassObject();
  CComPtr<IFvManager> manager;
  if (FAILED(CreateInstance(SysManagerClasses::FvManager, &manager))) return 4;
  MainFrame frame(instance, journal);
  instance.SetWindowHandle(frame.GetSafeHwnd());
  try {
    CFvManagerServer server(manager);
    if (!server.Start()) return 4;
    journal.Write("first");
    instance.SignalStarted();
    loop.Run();
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr, "%s: %s\n", error.getName().c_str(), error.getMessage().c_str());
    return 4;
  }
  manager = nullptr;
  RevokeFvManagerClassObject();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc != 3 && argc != 4) return 1;
  wxInitializer wx;
  if (!wx.IsOk()) return 1;

  CSingleInstance instance(argv[1], ConnectFirstFolivex());
  const Journal journal(argv[2]);
  if (instance.Create(true)) return RunFirstInstance(instance, journal);
  if (argc == 4) {
    instance.WriteHandedFile(argv[3]);
    return instance.PostOpenHandedFile() ? 2 : 3;
  }
  return 2;
}
