#include "Folivex/shell/frame/FolivexApp.h"

#include <chrono>
#include <clocale>
#include <system_error>

#include <unistd.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/event.h>

#include "FolIO/DatabaseFile.h"
#include "FolIO/ISharedSettings.h"
#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/FvManager.h"
#include "Folivex/core/FvManagerServer.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "SRC/SettingsRescue.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UpdateManagerProxy.h"
#include "Folivex/core/UpdateServerSink.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/recordview/pages/XsltFileCache.h"
#include "Folivex/shell/database/AppCommands.h"
#include "Folivex/shell/database/OpenDatabase.h"
#include "Folivex/shell/database/OpenDatabasePrompts.h"
#include "Folivex/shell/database/RecentFiles.h"
#include "Folivex/shell/database/StartChoiceDialogs.h"
#include "Folivex/shell/database/StartDatabaseChoice.h"
#include "Folivex/shell/frame/FolivexAppFirstRun.h"
#include "Folivex/shell/frame/FolivexAppFolders.h"
#include "Folivex/shell/frame/FolivexAppSplash.h"
#include "Folivex/shell/frame/WindowPlacement.h"
#include "Folivex/shell/startup/FeedEngineRegistration.h"
#include "Folivex/shell/startup/FolivexAppUpdateTasks.h"
#include "Folivex/shell/startup/GuideDlg.h"
#include "Folivex/shell/startup/SingleInstance.h"
#include "Folivex/shell/startup/WelcomeWindow.h"
#include "Folivex/tools/search/LocalSearchSetting.h"
#include "Folivex/ui/AssertTrace.h"
#include "Folivex/ui/AffirmativeDefault.h"
#include "Folivex/ui/ChooserTitles.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/DialogCentring.h"
#include "Folivex/ui/ModalDialogCount.h"
#include "Folivex/ui/StockButtonLabels.h"
#include "Folivex/ui/ToolkitTexts.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/KernelObjects.h"
#include "Platform/MessageWindow.h"
#include "Platform/PrivateProfile.h"
#include "Platform/Process.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"
#include "SRC/IniFile.h"
#include "SRC/TraceLog.h"

namespace {

CFolivexApp* theApp = nullptr;

// The program's own pages ("folivex://local/..."), served from start-up to exit.
CWebProtocolFilter& WebProtocol() {
  static CWebProtocolFilter filter;
  return filter;
}

// The time the auto-update server has to report that it serves:
// "folivexcfg.ini" [Quillet] UpdateServerStart (milliseconds), five seconds
// unless the installation sets another.
std::chrono::milliseconds UpdateServerStartWait() {
  constexpr int kDefault = 5000;
  const CIniFile file("folivexcfg.ini", false, "Quillet");
  const int wait = GetPrivateProfileInt(file.GetDefaultSection(), "UpdateServerStart", kDefault, file.GetPath());
  return std::chrono::milliseconds(wait > 0 ? wait : kDefault);
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool IsProgram(const std::filesystem::path& path) { return IsFile(path) && access(path.c_str(), X_OK) == 0; }

void LayFromTemplate(const std::filesystem::path& target, const std::filesystem::path& emptyTemplate) {
  std::error_code error;
  if (std::filesystem::exists(target, error) || !IsFile(emptyTemplate)) return;
  std::filesystem::create_directories(target.parent_path(), error);
  std::filesystem::copy_file(emptyTemplate, target, std::filesystem::copy_options::skip_existing, error);
}

// Made as "新建数据库" makes a database: with an identity of its own.
void LayDefaultDatabase(const std::filesystem::path& target, const std::filesystem::path& emptyTemplate) {
  std::error_code error;
  if (std::filesystem::exists(target, error) || !IsFile(emptyTemplate)) return;
  std::filesystem::create_directories(target.parent_path(), error);
  try {
    FolIO::CreateDatabaseFromTemplate(emptyTemplate.string(), target.string());
  } catch (const CComError&) {
    // The start reports the missing database as it reports any.
  }
}

void ShowStartFailure(const std::string& text, const std::string& caption, std::uint32_t flags) {
  ShowMessageBox("", text, "", nullptr, caption, flags);
}

// A settings file that no longer reads would end every start: each damaged
// one is kept aside and the shipped defaults take its place, said in one
// message. A missing one is laid from the defaults (the first start of an
// installed program), and one of an earlier version gains the new keys.
// True when "userconfig.xml" was restored.
bool PrepareSettings(const std::filesystem::path& settingsFolder) {
  const auto now = std::chrono::system_clock::now();
  std::string kept;
  bool userConfig = false;
  for (const char* name : {"Config.xml", "userconfig.xml"}) {
    const std::string_view defaults = SettingsRescue::ShippedDefaults(name);
    const std::filesystem::path file = settingsFolder / name;
    if (const auto copy = SettingsRescue::RestoreIfDamaged(file, defaults, now)) {
      kept += "\n" + copy->string();
      userConfig = userConfig || std::string_view(name) == "userconfig.xml";
    }
    if (!SettingsRescue::LayOrMergeDefaults(file, defaults))
      TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, "PrepareSettings", TraceLevel::Warning},
                     "无法写入设置文件 %s", file.c_str());
  }
  if (!kept.empty())
    ShowMessageBox("", "设置文件已损坏，已恢复为默认设置。损坏的文件另存为：" + kept, "", nullptr, "消息",
                   MB_OK | MB_ICONWARNING);
  return userConfig;
}

SysManagerHooks MakeSysManagerHooks() {
  SysManagerHooks hooks;
  hooks.openFeedDatabase = OpenRssFeedDatabase;
  hooks.fireCloseDB = FireFvManagerCloseDB;
  hooks.fireOpenDB = FireFvManagerOpenDB;
  hooks.showMessage = [](const std::string& text) {
    ShowMessageBox("", text, "", nullptr, "消息", MB_OK | MB_ICONINFORMATION);
  };
  hooks.startUpdateServer = [](const std::filesystem::path& program) {
    return StartInstanceAndWait(kUpdateServerInstance, program, {}, UpdateServerStartWait());
  };
  return hooks;
}

}  // namespace

CFolivexApp* GetFolivexApp() { return theApp; }

CFolivexApp::CFolivexApp()
    : programFolder_(Platform::GetProgramFolder()), userConfig_(Platform::SettingsPath("userconfig.xml")) {
  theApp = this;
}

CFolivexApp::~CFolivexApp() {
  if (theApp == this) theApp = nullptr;
}

bool CFolivexApp::InitInstance(const std::vector<std::string>& arguments) {
  // Texts are UTF-8 throughout; numbers in files and SQL stay in the C form.
  std::setlocale(LC_ALL, "C.UTF-8");
  InstallTraceExceptionHandler();
  InstallToolkitLogTrace();
  if (!InstallChineseToolkitTexts())
    TRACE_LOG(TraceLevel::Warning, "the toolkit's Chinese catalogue is not installed: its own texts stay English");
  CModalDialogCount::Instance();
  CStockButtonLabels::Instance();
  CChooserTitles::Instance();
  CAffirmativeDefault::Instance();
  CDialogCentring::Instance();

  commandLine_ = ParseFolivexCommandLine(arguments);
  if (commandLine_.action == FolivexCommandLine::Action::kRegister ||
      commandLine_.action == FolivexCommandLine::Action::kUnregister)
    return RegisterSwitch(commandLine_.action);

  instance_ = std::make_unique<CSingleInstance>(kInstanceName, ConnectFirstFolivex());
  if (!instance_->Create(true)) return HandToFirstInstance();

  if (!StartAutomationServer()) return false;
  if (!RegisterLocalSearchSetting()) {
    ShowStartFailure("注册本地检索历史组件失败!", kCaptionError, MB_OK | MB_ICONERROR);
    return false;
  }
  RegisterFeedEngineIfMissing(programFolder_);
  SetXsltFolder(programFolder_ / "Xslt");
  WebProtocol().Register("folivex");

  // Both databases and their attachment folders live in the user's data
  // folder, the settings the start reads next in the settings folder: one
  // that cannot be made or written ends the start with one message that
  // names it and the system's cause, before the guide or the splash and
  // before anything is laid or opened there (without the one the program
  // has no library, feeds or not; without the other no settings). No window
  // of the program is up yet: the message is the start's own box, and the
  // log keeps it too.
  if (const std::string problem = FolivexAppFolders::StartFolderProblem(
          Platform::DataPath("DB"), Platform::UserFolderPath(Platform::UserFolder::kSettings));
      !problem.empty()) {
    TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, "CFolivexApp::InitInstance", TraceLevel::Error}, "%s",
                   problem.c_str());
    ShowStartFailure(problem, kApplicationName, MB_OK | MB_ICONERROR);
    return false;
  }
  const bool userConfigRestored = PrepareSettings(Platform::UserFolderPath(Platform::UserFolder::kSettings));
  const FolivexAppSplash::Settings splashSettings = FolivexAppSplash::ReadSettings(programFolder_);
  CWelcomeWindow splash;
  splash.SetInterval(splashSettings.interval);
  for (const WelcomeItem& item : splashSettings.items) splash.AddItem(item.path, item.kind);
  // Restored settings are no first run: the guide is not shown again.
  if (FolivexAppFirstRun::TakeFirstRun(userConfig_) && !userConfigRestored) {
    CGuideDlg guide(nullptr);  // no owner: the first window of a first start
    guide.ShowModal();
  } else if (splash.Show(CMainFrame::kTitle) && splash.GetWindow()) {
    // The questions of the start (password, upgrade, a new database, an
    // error) open without an owner of their own: as the top window the
    // splash becomes their owner, and a window manager keeps them above it.
    wxTheApp->SetTopWindow(splash.GetWindow());
  }

  if (!Init(splash)) return false;
  splash.PumpMessages();
  if (!StartDatabase()) return false;
  splash.PumpMessages();
  if (!CreateMainFrame()) return false;
  splash.WaitUntilDone();
  if (splashSettings.runFilm) StartFilm(splashSettings.filmCommand);

  const wxSize screen = wxDisplay(0u).GetGeometry().GetSize();
  const WindowRect placement = mainFrame_->GetPlacement();
  if (const WindowRect fitted = WindowPlacement::FitToSmallScreen(placement, screen.x, screen.y); fitted != placement)
    mainFrame_->SetPlacement(fitted);
  mainFrame_->Show();
  mainFrame_->Update();

  if (commandLine_.importFile) {
    instance_->WriteHandedFile(commandLine_.file);
    instance_->PostOpenHandedFile();
  }
  instance_->SignalStarted();
  StartUpdater();
  RegisterWordAddin();
  return true;
}

bool CFolivexApp::RegisterSwitch(FolivexCommandLine::Action action) {
  // The class entry is how other programs find the running program's
  // automation object; registering it is all there is to install here.
  if (action == FolivexCommandLine::Action::kRegister) {
    ClassEntry entry;
    entry.clsid = SysManagerClasses::FvManager;
    entry.name = "FvManager Class";
    entry.localServer = Platform::GetExecutablePath().string();
    if (FAILED(RegisterClassEntry(entry))) TakeErrorInfo();
  } else if (FAILED(UnregisterClassEntry(SysManagerClasses::FvManager))) {
    TakeErrorInfo();
  }
  if (!RegisterFeedEngine(programFolder_, action == FolivexCommandLine::Action::kUnregister)) TakeErrorInfo();
  return false;
}

bool CFolivexApp::HandToFirstInstance() {
  TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, "CFolivexApp::InitInstance", TraceLevel::Warning},
                 "程序已经运行！");
  if (!commandLine_.file.empty()) {
    instance_->WriteHandedFile(commandLine_.file);
    instance_->PostOpenHandedFile();
  }
  return false;
}

bool CFolivexApp::StartAutomationServer() {
  RegisterFvManagerClassObject();
  automationRegistered_ = true;
  return CatchAtSite(
      CATCH_SITE_LOG_ONLY(),
      [&] {
        CComPtr<IFvManager> manager;
        ThrowIfFailed(CreateInstance(SysManagerClasses::FvManager, &manager), IFvManager::kIID);
        automation_ = std::make_unique<CFvManagerServer>(manager);
        return automation_->Start();
      },
      false);
}

bool CFolivexApp::Init(CWelcomeWindow& splash) {
  // An installation ships both databases empty; this program folder is laid
  // by the build, so a missing one is made from its template here. The feed
  // database's own recovery warns of damage, which a first start is not.
  LayDefaultDatabase(Platform::DataPath("DB/Reference.fvd"), programFolder_ / "NewUserTab.fvt");
  LayFromTemplate(Platform::DataPath("DB/RssTab.fvr"), programFolder_ / "NewRssTab.fvr");

  RibbonTheme::SetCurrentTheme(
      AppProfile().GetProfileInt(RibbonTheme::kProfileSection, RibbonTheme::kProfileEntry, RibbonTheme::kDefaultTheme));

  CSysManager* manager = GetSysManager();
  // The auto-update server runs in a process of its own: the system manager
  // reaches it through the bus proxy.
  RegisterUpdateManagerProxyClass();
  manager->SetHooks(MakeSysManagerHooks());
  if (!manager->Init([&splash] { splash.PumpMessages(); })) {
    ShowStartFailure(ErrorManager::GetErrorText(), kApplicationName, MB_OK);
    return false;
  }
  GetOperateConfig().SetUpdateInfoSink(
      std::make_shared<CUpdateServerSink>([manager] { return manager->GetUpdateManager(true); }));
  FolivexAppUpdateTasks::PrepareDefaultDatabase();
  return true;
}

int CFolivexApp::StartGatherTask() {
  FolivexAppUpdateTasks::GatherContext context;
  context.openDatabase = GetSysManager()->GetDatabase();
  context.getServer = [] {
    CComPtr<IUpdateManager> server;
    SendMessage(GetRegisteredWindow(WindowNumbers::LISearchFolderView), WM_GET_UPDATE_MANAGER, 0,
                reinterpret_cast<LPARAM>(&server));
    return server;
  };
  context.userFolder = Platform::KernelObjectFolder();
  return FolivexAppUpdateTasks::StartGatherTask(context);
}

bool CFolivexApp::StartDatabase() {
  InstallOpenDatabaseDialogs();
  GetRecentDatabases().Read(AppProfile());
  GetRecentDatabases().KeepWritten(AppProfile());
  startChoiceDialogs_ = std::make_unique<CStartChoiceDialogs>();
  CStartDatabaseChoice choice(*GetSysManager(), GetRecentDatabases(), *startChoiceDialogs_);
  const int opened = choice.StartDatabase(commandLine_.importFile ? std::string() : commandLine_.file);
  if (opened == CStartDatabaseChoice::kFailed)
    ShowStartFailure("无法打开数据库，数据文件已经被破坏，请重新安装系统！", "错误", MB_OK | MB_ICONERROR);
  return opened == CStartDatabaseChoice::kOpened;
}

int CFolivexApp::OpenDatabase(const std::string& path) {
  return CAppDatabaseOpener(*GetSysManager(), GetRecentDatabases()).OpenDatabase(path);
}

bool CFolivexApp::CreateMainFrame() {
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame()) {
    frame->Destroy();
    return false;
  }
  mainFrame_ = frame;
  wxTheApp->SetTopWindow(frame);
  instance_->SetWindowHandle(Platform::MessageWindow::FromWindow(frame));
  return true;
}

void CFolivexApp::StartFilm(const std::filesystem::path& command) {
  // The film plays in a program of its own, which the installation may not
  // have; the start goes on without it.
  if (!IsProgram(command)) return;
  Platform::CProcess film;
  film.Start(command, {});
}

std::uint64_t CFolivexApp::MainWindowHandle() const {
  return mainFrame_ ? Platform::MessageWindow::FromWindow(mainFrame_.get()).Id() : 0;
}

void CFolivexApp::StartUpdater() {
  tagNormalInfo normal;
  GetOperateConfig().GetNormalInfo(normal);
  const std::filesystem::path updater = programFolder_ / "ZeDurura.exe";
  if (!normal.AutoDetectUpdateInfo || !IsProgram(updater)) return;
  Platform::CProcess process;
  process.Start(updater,
                {"/quiteupdate", std::to_string(getpid()), std::to_string(MainWindowHandle())}, programFolder_);
}

void CFolivexApp::RegisterWordAddin() {
  // The word-processor add-in is registered once per installation, and only
  // where it is installed: without it there is nothing to register yet.
  const std::filesystem::path addin = programFolder_ / "WordBridgeFrameU.dll";
  if (!IsFile(addin)) return;
  CComPtr<ISharedSettings> settings;
  if (FAILED(CreateInstance(CLSID_SharedSettings, &settings)) || !settings) {
    TakeErrorInfo();
    return;
  }
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
    Variant installed;
    ThrowIfFailed(settings->GetValue("PluginInstall_Word", &installed), ISharedSettings::kIID);
    if (!installed.IsEmpty()) return;
    // Marked only once it is registered, so that a failed registration is
    // tried again at the next start.
    ThrowIfFailed(CClassRegistry::Instance().RegisterServerLibrary(addin.string()));
    ThrowIfFailed(settings->SetValue("PluginInstall_Word", Variant::Integer(VT_INT, 1)), ISharedSettings::kIID);
  });
}

std::optional<bool> CFolivexApp::CommandState(int commandId) const {
  using namespace CommandIds;
  if (commandId >= kRecentFileFirst && commandId <= kRecentFileLast) {
    const CRecentFileList& recent = GetRecentDatabases().RecentFileList();
    const int index = commandId - kRecentFileFirst;
    return index < recent.GetSize() && !recent[index].empty();
  }
  switch (commandId) {
    case kAbout:
    case kCheckUpdate:
    case kForum:
    case kHelp:
      return true;
    default:
      return std::nullopt;
  }
}

bool CFolivexApp::OnCommand(int commandId) {
  using namespace CommandIds;
  if (commandId >= kRecentFileFirst && commandId <= kRecentFileLast) {
    CStartDatabaseChoice(*GetSysManager(), GetRecentDatabases(), *startChoiceDialogs_).OnOpenRecentFile(commandId);
    return true;
  }
  switch (commandId) {
    case kAbout:
      OnAppAbout();
      return true;
    case kCheckUpdate:
      OnCheckUpdate(MainWindowHandle());
      return true;
    case kForum:
      OnForum();
      return true;
    case kHelp:
      OnHelp();
      return true;
    default:
      return false;
  }
}

int CFolivexApp::ExitInstance() {
  automation_.reset();
  if (automationRegistered_) RevokeFvManagerClassObject();
  automationRegistered_ = false;
  if (startChoiceDialogs_) {
    Platform::Profile profile = AppProfile();
    GetRecentDatabases().Write(profile);
  }
  startChoiceDialogs_.reset();
  WebProtocol().Unregister();
  CXsltFileCache::Free();
  CSysManagerHolder::Reset();
  COperateConfigHolder::Reset();
  CUseHabit::ResetInstance();
  // From here on no worker may wait for the user-interface thread.
  Platform::ShutdownMessageQueue();
  return 0;
}

bool CFolivexApp::PreTranslateMessage(const wxKeyEvent& key) {
  const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView);
  if (!editor) return false;
  bool inEditor = false;
  for (auto* window = dynamic_cast<wxWindow*>(key.GetEventObject()); window && !inEditor; window = window->GetParent())
    inEditor = Platform::MessageWindow::FromWindow(window) == editor;
  if (!inEditor) return false;
  return SendMessage(editor, WM_KEYDOWN, static_cast<WPARAM>(key.GetKeyCode()), key.ControlDown() ? 1 : 0) == 1;
}
