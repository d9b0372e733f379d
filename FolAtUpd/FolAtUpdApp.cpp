#include "FolAtUpd/FolAtUpdApp.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <sdbus-c++/Error.h>

#include "FolAtUpd/ActivationFile.h"
#include "FolAtUpd/FakeWnd.h"
#include "FolAtUpd/UpdateManagerBus.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/SettingsRescue.h"
#include "SRC/TraceLog.h"

namespace {

constexpr const char* kInstanceName = "FolAtUpd2.0";
constexpr std::size_t kMappingSize = 1024;

std::string ObjectName(const char* suffix) { return std::string(kInstanceName) + suffix; }

#define SERVER_TRACE(level, ...) \
  TraceLogPrintf(TraceLogLocation{"FolAtUpd", __LINE__, "CFolAtUpdApp::InitInstance", (level)}, __VA_ARGS__)

// The program's answers to IAppManager.
class CServerAppManager final : public CComObjectRoot<IAppManager> {
 public:
  explicit CServerAppManager(CFolAtUpdApp& app) : app_(app) {}

  HRESULT GetProcessId(std::int32_t* id) override {
    if (!id) return E_POINTER;
    *id = static_cast<std::int32_t>(getpid());
    return S_OK;
  }
  // The server publishes no window.
  HRESULT GetMainWnd(std::int32_t* window) override {
    if (!window) return E_POINTER;
    *window = 0;
    return S_OK;
  }
  HRESULT GetAppPath(std::string* path) override {
    if (!path) return E_POINTER;
    *path = Platform::GetExecutablePath().string();
    return S_OK;
  }
  HRESULT GetAppName(std::string* name) override {
    if (!name) return E_POINTER;
    *name = "自动更新服务程序";
    return S_OK;
  }
  HRESULT Quit(std::int32_t, const std::string&) override {
    app_.Quit();
    return S_OK;
  }

 private:
  CFolAtUpdApp& app_;
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<int> CServerInstance::Start(const std::vector<std::string>& arguments) {
  // A second copy ends before it reads its command line.
  if (mutex_.Create(ObjectName("__Runing__")) && mutex_.AlreadyExisted()) {
    mutex_.Close();
    SERVER_TRACE(TraceLevel::Warning, "%s", "程序已经运行！");
    return 0;
  }
  if (mapping_.Create(ObjectName("__Mapping__"), kMappingSize) && mapping_.Data())
    std::memset(mapping_.Data(), 0, kMappingSize);

  std::string commandLine;
  for (const std::string& argument : arguments) commandLine += (commandLine.empty() ? "" : " ") + argument;
  const bool registering = StartsWith(commandLine, "/registerudisk") || StartsWith(commandLine, "/RegServer");
  const bool unregistering = StartsWith(commandLine, "/unregisterudisk") || StartsWith(commandLine, "/UnregServer");
  if (!registering && !unregistering) return std::nullopt;

  std::string error;
  const bool done = registering
                        ? ActivationFile::Write(UpdateManagerBus::kName, Platform::GetExecutablePath(), error)
                        : ActivationFile::Remove(UpdateManagerBus::kName, error);
  const std::string file = ActivationFile::PathFor(UpdateManagerBus::kName).string();
  if (done)
    std::fprintf(stderr, "%s %s\n", registering ? "registered:" : "unregistered:", file.c_str());
  else
    std::fprintf(stderr, "cannot %s %s: %s\n", registering ? "write" : "remove", file.c_str(), error.c_str());
  return done ? 0 : 1;
}

bool CFolAtUpdApp::OnInit() {
  manager_ = MakeComObject<CUpdateManager>();
  // A damaged "Config.xml" would leave the server without its schedule: it
  // is kept aside and the defaults restored, as the program does at start.
  if (const auto kept = SettingsRescue::RestoreIfDamaged(Platform::SettingsPath("Config.xml"),
                                                         SettingsRescue::ShippedDefaults("Config.xml"),
                                                         std::chrono::system_clock::now()))
    SERVER_TRACE(TraceLevel::Warning, "设置文件已损坏，已恢复为默认设置。损坏的文件另存为：%s", kept->c_str());
  // A manager that cannot load its settings or databases still serves.
  if (const HRESULT hr = manager_->Init(); FAILED(hr))
    SERVER_TRACE(TraceLevel::Error, "自动更新管理器初始化失败：0x%08X", static_cast<unsigned>(hr));

  // What a call may need is in place before the bus name is taken: the
  // starter waits for the start event and calls at once.
  window_ = new CFakeWnd(manager_.Get(), std::make_unique<CMainProgramLink>(),
                         Platform::ProgramPath("image/FolAtUpd"));
  window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == window_) {
      if (manager_) manager_->SetNoticeSink(nullptr);
      window_ = nullptr;
    }
    event.Skip();
  });
  SetTopWindow(window_);
  SetExitOnFrameDelete(true);
  manager_->SetNoticeSink(window_);
  manager_->SetMainProgram(&mainProgram_);

  if (!StartServing()) {
    manager_->SetNoticeSink(nullptr);
    manager_->Stop();
    manager_ = nullptr;
    if (window_) window_->Destroy();
    return false;
  }

  // Ready as soon as it serves: a starter that waits for the start made
  // the event; nobody may wait.
  Platform::CNamedEvent started;
  if (started.Open(ObjectName("__StartRuning__"))) started.Set();

  // With its notices and signals in place: the rest of a pass a killed
  // server left.
  manager_->ResumeUnfinishedPass();
  return true;
}

bool CFolAtUpdApp::StartServing() {
  try {
    server_ = std::make_unique<CUpdateManagerServer>(manager_, MakeComObject<CServerAppManager>(*this));
    if (server_->Start()) return true;
    SERVER_TRACE(TraceLevel::Warning, "总线名称 %s 已被占用，程序退出", UpdateManagerBus::kName);
  } catch (const sdbus::Error& error) {
    SERVER_TRACE(TraceLevel::Error, "无法连接会话总线：%s", error.getMessage().c_str());
  }
  server_.reset();
  return false;
}

int CFolAtUpdApp::OnExit() {
  server_.reset();
  if (manager_) {
    manager_->SetNoticeSink(nullptr);
    manager_->Stop();
    manager_ = nullptr;
  }
  return wxApp::OnExit();
}

void CFolAtUpdApp::Quit() {
  CallAfter([this] {
    if (window_) window_->Destroy();
    ExitMainLoop();
  });
}
