#include "FolAtUpd/FolAtUpdApp.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>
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
  // `quit` ends the program's loop, from any thread, and returns at once.
  explicit CServerAppManager(std::function<void()> quit) : quit_(std::move(quit)) {}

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
    quit_();
    return S_OK;
  }

 private:
  std::function<void()> quit_;
};

// Without a display the notices are not shown: each is written down.
class CTracedNotices final : public IUpdateNoticeSink {
 public:
  void ShowUpdateNotice(const UpdateNotice& notice) override {
    SERVER_TRACE(TraceLevel::Warning, "没有显示器，自动更新提示未显示：%s，%d 条", notice.title.c_str(),
                 static_cast<int>(notice.count));
  }
  void ShowSwiftleafNotice(const SwiftleafNotice& notice) override { ShowUpdateNotice(notice); }
};

// The manager as both ways of running make it: a damaged "Config.xml" is
// kept aside and the defaults restored first, as the program does at start;
// a manager that cannot load its settings or databases still serves.
CComPtr<CUpdateManager> MakeManager() {
  CComPtr<CUpdateManager> manager = MakeComObject<CUpdateManager>();
  if (const auto kept = SettingsRescue::RestoreIfDamaged(Platform::SettingsPath("Config.xml"),
                                                         SettingsRescue::ShippedDefaults("Config.xml"),
                                                         std::chrono::system_clock::now()))
    SERVER_TRACE(TraceLevel::Warning, "设置文件已损坏，已恢复为默认设置。损坏的文件另存为：%s", kept->c_str());
  if (const HRESULT hr = manager->Init(); FAILED(hr))
    SERVER_TRACE(TraceLevel::Error, "自动更新管理器初始化失败：0x%08X", static_cast<unsigned>(hr));
  return manager;
}

// The manager on the bus; null (recorded in the trace log) when there is no
// bus or another server holds the name.
std::unique_ptr<CUpdateManagerServer> Serve(const CComPtr<CUpdateManager>& manager, std::function<void()> quit) {
  try {
    auto server = std::make_unique<CUpdateManagerServer>(manager, MakeComObject<CServerAppManager>(std::move(quit)));
    if (server->Start()) return server;
    SERVER_TRACE(TraceLevel::Warning, "总线名称 %s 已被占用，程序退出", UpdateManagerBus::kName);
  } catch (const sdbus::Error& error) {
    SERVER_TRACE(TraceLevel::Error, "无法连接会话总线：%s", error.getMessage().c_str());
  }
  return nullptr;
}

// Ready as soon as it serves: a starter that waits for the start made the
// event; nobody may wait.
void SignalStarted() {
  Platform::CNamedEvent started;
  if (started.Open(ObjectName("__StartRuning__"))) started.Set();
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// How long a display has to answer its opening: one on this machine answers
// within milliseconds, one over a slow remote link within a second or two.
// The main program waits for the server's start longer than this.
constexpr std::chrono::seconds kDisplayAnswerLimit{5};

enum class DisplayAnswer { kOpened, kRefused, kSilent };

// The toolkit waits for the display's answer as long as it takes: a stopped
// X server, or anything else that takes the connection and never answers,
// would keep the server off the bus for good. So the display is opened
// first in a child process, as the toolkit opens it, and the child is ended
// when it has not answered within kDisplayAnswerLimit. Called before the
// process has any thread of its own.
DisplayAnswer ProbeDisplay() {
  const pid_t child = fork();
  // No child to ask: the toolkit's own opening decides, as it always did.
  if (child < 0) return DisplayAnswer::kOpened;
  if (child == 0) _exit(gdk_init_check(nullptr, nullptr) ? 0 : 1);
  const auto until = std::chrono::steady_clock::now() + kDisplayAnswerLimit;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DisplayAnswer::kOpened : DisplayAnswer::kRefused;
    if (ended < 0 && errno != EINTR) return DisplayAnswer::kRefused;
    if (std::chrono::steady_clock::now() >= until) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return DisplayAnswer::kSilent;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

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

bool HasDisplay() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(variable); value && *value)
      named += std::string(named.empty() ? "" : "、") + variable + "=" + value;
  if (named.empty()) {
    SERVER_TRACE(TraceLevel::Info, "%s", "会话中没有显示器：自动更新服务程序不带窗口运行");
    return false;
  }
  // A variable may name a display that is gone (an ssh session's stale
  // DISPLAY): the toolkit would end the program at its start, or wait for
  // its answer for good. It is opened here, as the toolkit opens it, and the
  // toolkit finds it open.
  switch (ProbeDisplay()) {
    case DisplayAnswer::kSilent:
      SERVER_TRACE(TraceLevel::Warning, "显示器（%s）在 %d 秒内没有应答：自动更新服务程序不带窗口运行", named.c_str(),
                   static_cast<int>(kDisplayAnswerLimit.count()));
      return false;
    case DisplayAnswer::kRefused:
      break;
    case DisplayAnswer::kOpened:
      if (gtk_init_check(nullptr, nullptr)) return true;
      break;
  }
  SERVER_TRACE(TraceLevel::Warning, "无法打开显示器（%s）：自动更新服务程序不带窗口运行", named.c_str());
  return false;
}

int RunHeadlessServer() {
  CComPtr<CUpdateManager> manager = MakeManager();
  CTracedNotices notices;
  CMainProgramLink mainProgram;
  manager->SetNoticeSink(&notices);
  manager->SetMainProgram(&mainProgram);
  std::mutex lock;
  std::condition_variable asked;
  bool quit = false;
  std::unique_ptr<CUpdateManagerServer> server = Serve(manager, [&] {
    std::lock_guard guard(lock);
    quit = true;
    asked.notify_all();
  });
  int code = 0;
  if (server) {
    SignalStarted();
    manager->ResumeUnfinishedPass();
    std::unique_lock guard(lock);
    asked.wait(guard, [&] { return quit; });
  } else {
    code = 1;
  }
  server.reset();
  manager->SetNoticeSink(nullptr);
  manager->Stop();
  manager->SetMainProgram(nullptr);
  return code;
}

bool CFolAtUpdApp::OnInit() {
  manager_ = MakeManager();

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

  server_ = Serve(manager_, [this] { Quit(); });
  if (!server_) {
    manager_->SetNoticeSink(nullptr);
    manager_->Stop();
    manager_ = nullptr;
    if (window_) window_->Destroy();
    return false;
  }
  SignalStarted();

  // With its notices and signals in place: the rest of a pass a killed
  // server left.
  manager_->ResumeUnfinishedPass();
  return true;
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
