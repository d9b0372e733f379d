// The start of the whole program on a large database, as a user meets it:
// each start is a process of its own on an X display and a session bus of
// its own, on a program folder whose default database holds the generated
// records. A start reports, from the moment its process began, when the
// main window first painted and when the list first painted rows, and its
// resident memory then. Beside each start of the program runs the floor of
// the same work, in alternating order: a bare window of the same toolkit
// whose list shows the folder's rows as plain SQLite reads them with the
// program's own list query. This program prints the medians of both, the
// lines "painted program/floor cold ratio: <median>" and "first rows
// program/floor cold ratio: <median>" (cold: every start a new process on a
// newly laid program folder; the database file may be in the page cache)
// and the machine's load.
//
// "idle" measures the program at rest instead: once its list has loaded
// every record and its record editor shows one, marked read, the whole
// process's processor time over the next 10 s, as a share of one core, and
// the threads it went to. An idle program asks nothing of its database or
// its pages; the program exits 1 when the share is 1 % or more.
// "idle-online" first goes through the online pages as a user does before
// leaving the program: three browser tabs opened on the online search page
// (their addresses refused, so each load ends at once), two of them closed;
// a Perioscan search with the plug-in's own site driver against the
// Perioscan tests' fixture site, its result tab closed once the count and
// the first page of rows are shown; the journal pages' list of journals and one journal's articles; the
// cloud backup's list, signed in on the way, its box closed once the list
// has come; the library shown again; then the same 10 s. The site, the
// journal and backup services are the tests' fakes, run by this process on 127.0.0.1
// and named by the program folder. What a page's load, a tab or a list's
// request started must have ended with it.
// With FOLIVEX_BENCH_PLANT_TIMER=1 in its environment either idle measure
// first starts a timer of its own in the program that repeats every 100 ms
// and redraws the main window, as a forgotten animation does: the measure
// must then fail (the check of the check).
//
//   startup_bench [records=100000] [starts=5]
//   startup_bench idle [records=100000]
//   startup_bench idle-online [records=100000] [runs]
// With `runs`, idle-online measures that many rounds of the plain idle start
// beside the online one, in alternating order, and prints both medians.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/library/records/ListQuery.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/library/views/ReportControl.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/onlinesearch/journal/JourFirstDlg.h"
#include "Folivex/onlinesearch/journal/JournalFirstFolderView.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/services/account/ServiceAccountDlg.h"
#include "Folivex/services/backup/BackupManagerDlg.h"
#include "Folivex/services/backup/tests/FakeBackupService.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/recordview/editor/EditHtmController.h"
#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/RightView.h"
#include "Folivex/onlinesearch/tests/FakeJournalService.h"
#include "Perioscan/tests/FixtureSite.h"
#include "tests/support/TempProgramFolder.h"
#include "Folivex/ui/AssertTrace.h"
#include "SRC/PageScript.h"
#include "SRC/WebViewDrawing.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The journal whose articles the online session opens: one of the fake
// journal service's list.
constexpr std::int32_t kBenchJournal = 11;
// Perioscan检索's node in the search tree and its page.
constexpr int kPerioscanNode = 6;
constexpr int kPerioscanPage = 4;

// Milliseconds since this process began (its start time as the kernel
// keeps it, in clock ticks since boot).
double SinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  // Fields after the name start at the third; the start time is the 22nd.
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long ticks = 0;
  fields >> ticks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double started = static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - started;
}

// What a start reports, from its process's own start: the first paint of its
// main window and the first paint of its list with rows.
class PaintWatch : public CPageScriptApp {
 protected:
  virtual wxTopLevelWindow* MainWindow() const = 0;
  virtual bool ListWithRows(wxWindow* window) const = 0;
  virtual void End() = 0;

  void Watch() {
    SetExitOnFrameDelete(true);
    poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    poll_.Start(10);
  }

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_PAINT) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxTopLevelWindow* main = MainWindow();
    if (!window || !main || wxGetTopLevelParent(window) != main || !main->IsShown()) return Event_Skip;
    if (!painted_) painted_ = SinceProcessStart();
    if (!rows_ && ListWithRows(window)) rows_ = SinceProcessStart();
    return Event_Skip;
  }

 private:
  void Poll() {
    if (!rows_ && SinceProcessStart() < 180000) return;
    poll_.Stop();
    std::printf("painted %.0f\nrows %.0f\nresident %ld\n", painted_.value_or(-1), rows_.value_or(-1),
                Bench::ResidentBytes());
    std::fflush(stdout);
    End();
  }

  wxTimer poll_;
  std::optional<double> painted_;
  std::optional<double> rows_;
};

// One start of the program, in the child process: its application object
// in a wxApp of ours.
class StartWatch : public PaintWatch {
 public:
  bool OnInit() override {
    if (!app_.InitInstance({})) {
      std::printf("failed\n");
      return false;
    }
    Watch();
    return true;
  }

  int OnExit() override {
    app_.ExitInstance();
    return wxApp::OnExit();
  }

 private:
  wxTopLevelWindow* MainWindow() const override { return app_.GetMainFrame(); }
  bool ListWithRows(wxWindow* window) const override {
    auto* list = dynamic_cast<CReportControl*>(window);
    return list && list->GetItemCount() > 0;
  }
  void End() override {
    if (CMainFrame* frame = app_.GetMainFrame()) frame->Close(true);
  }

  CFolivexApp app_;
};

// The idle measure, in the child process: the program's start as above,
// then the first record of the list shown in the editor, then 10 s in
// which nothing happens.
class IdleWatch : public CPageScriptApp {
 public:
  explicit IdleWatch(bool online) : online_(online) {}

  bool OnInit() override {
    if (!app_.InitInstance({})) {
      std::printf("failed\n");
      return false;
    }
    SetExitOnFrameDelete(true);
    poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    poll_.Start(100);
    measure_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Report(); });
    return true;
  }

  int OnExit() override {
    app_.ExitInstance();
    return wxApp::OnExit();
  }

 private:
  static CEditHtmView* FindEditor(wxWindow* window) {
    if (auto* editor = dynamic_cast<CEditHtmView*>(window)) return editor;
    for (wxWindow* child : window->GetChildren())
      if (CEditHtmView* editor = FindEditor(child)) return editor;
    return nullptr;
  }

  static bool MarkedRead(CLIReportWnd& list, std::int32_t liid) {
    const LiteratureRow* row = list.FindLoadedRow(liid);
    if (!row) return false;
    const auto guard = list.Lock();
    return row->ReadStatus != 0;
  }

  void Poll() {
    CMainFrame* frame = app_.GetMainFrame();
    CLIReportWnd* list = CLIReportWnd::GetRegistered();
    CEditHtmView* editor = frame ? FindEditor(frame) : nullptr;
    const bool shown = editor && editor->GetCurrentRecordId() != 0 && !editor->Controller().GetBookmarks().empty();
    if (!shown && list && list->GetItemCount() > 0 && !focused_) {
      list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      focused_ = true;
    }
    // The start is over once the list has loaded every record (it shows
    // its first rows long before), the editor shows its record and that
    // record has been marked read (the reading mark's delay after showing).
    if (!shown || !list->IsLoaded() || !MarkedRead(*list, editor->GetCurrentRecordId())) {
      if (SinceProcessStart() > 180000) {
        std::printf("no record shown\n");
        std::fflush(stdout);
        if (frame) frame->Close(true);
      }
      return;
    }
    if (online_ && !GoneOnline(*frame)) return;
    // The reading mark's write and the repaints it asks for come after the
    // mark shows in the list: a second more lets the start's last work end.
    if (++settlePolls_ < 10) return;
    // From here on nothing of this program wakes the process but the end
    // of the measure (and a planted timer).
    poll_.Stop();
    if (const char* plant = std::getenv("FOLIVEX_BENCH_PLANT_TIMER"); plant && std::string(plant) == "1") {
      planted_.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) { frame->Refresh(); });
      planted_.Start(100);
    }
    cpuBefore_ = Bench::ProcessCpuMs();
    threadsBefore_ = ThreadTicks();
    measure_.StartOnce(10000);
  }

  // The online session, a step a poll: false until it is over.
  bool GoneOnline(CMainFrame& frame) {
    ++onlinePolls_;
    if (onlineStep_ == 0) {
      frame.OnSelectRibbonTab(12);
      auto* tree = dynamic_cast<CLISearchFolderView*>(frame.GetLeftView()->GetPane(CLeftView::kSearchTree));
      CLISearchMainWnd* page = tree ? tree->GetSearchWindow() : nullptr;
      if (!page) return false;
      for (int i = 0; i < 3; ++i)
        if (CLIBrowserSearchView* view = page->OpenBrowserSearch(0, "")) {
          view->NavigateTo("http://127.0.0.1:9/search?page=" + std::to_string(i));
          tabs_.push_back(view);
        }
      browserTabs_ = page->GetBrowserPage();
      onlineStep_ = 1;
      onlinePolls_ = 0;
      return false;
    }
    // The refused loads end within a poll or two; 3 s leaves them room.
    if (onlineStep_ == 1 && onlinePolls_ >= 30) {
      for (std::size_t i = 1; i < tabs_.size() && browserTabs_; ++i)
        browserTabs_->CloseTab(browserTabs_->GetPageIndex(tabs_[i]->GetFrame()));
      onlineStep_ = 2;
      onlinePolls_ = 0;
      return false;
    }
    // Perioscan检索 in the search tree: the plug-in's form on its page.
    if (onlineStep_ == 2) {
      auto* tree = dynamic_cast<CLISearchFolderView*>(frame.GetLeftView()->GetPane(CLeftView::kSearchTree));
      CLISearchMainWnd* page = tree ? tree->GetSearchWindow() : nullptr;
      const wxTreeItemId node = tree ? tree->FindItemByData(kPerioscanNode) : wxTreeItemId();
      perioscan_ = page ? page->GetSearchPage(kPerioscanPage) : nullptr;
      if (!node.IsOk() || !perioscan_) return Late(frame, "no Perioscan page");
      tree->SelectItem(node);
      onlineStep_ = 3;
      onlinePolls_ = 0;
      return false;
    }
    // The search: a term in the form's first row, 检索, and the result tab
    // with the site's count and first page, the page no longer busy.
    if (onlineStep_ == 3) {
      auto* host = dynamic_cast<CPluginContainView*>(perioscan_->GetView(0));
      wxWindow* form = host ? host->GetPluginWindow() : nullptr;
      auto* terms = form ? dynamic_cast<wxGrid*>(wxWindow::FindWindowByName("5007", form)) : nullptr;
      wxWindow* search = form ? wxWindow::FindWindowByName("1", form) : nullptr;
      if (!terms || !search || !form->IsShownOnScreen()) return Late(frame, "no Perioscan form");
      terms->SetCellValue(0, 2, "hepatoma");
      wxCommandEvent press(wxEVT_BUTTON, search->GetId());
      press.SetEventObject(search);
      wxPostEvent(search, press);
      onlineStep_ = 4;
      onlinePolls_ = 0;
      return false;
    }
    if (onlineStep_ == 4) {
      auto* host = perioscan_->GetTabCount() == 2 ? dynamic_cast<CPluginContainView*>(perioscan_->GetView(1)) : nullptr;
      wxWindow* result = host ? host->GetPluginWindow() : nullptr;
      auto* rows = result ? dynamic_cast<wxListCtrl*>(wxWindow::FindWindowByName("8002", result)) : nullptr;
      wxWindow* count = result ? wxWindow::FindWindowByName("8026", result) : nullptr;
      if (!rows || !count || count->GetLabel() != wxString::FromUTF8("检索结果：共25条，3页") ||
          rows->GetItemCount() != 10 || perioscan_->GetTabItem(1).m_bBusy)
        return Late(frame, "no Perioscan result");
      // The user reads the result and closes its tab.
      perioscan_->CloseTab(1);
      onlineStep_ = 5;
      onlinePolls_ = 0;
      return false;
    }
    if (onlineStep_ == 5) {
      if (perioscan_->GetTabCount() != 1) return Late(frame, "the Perioscan result tab not closed");
      // The journal pages: the list of journals from the journal service
      // the program folder names, then one journal's articles.
      frame.OnSelectRibbonTab(16);
      onlineStep_ = 6;
      onlinePolls_ = 0;
      return false;
    }
    if (onlineStep_ == 6) {
      auto* journals =
          dynamic_cast<CJournalFirstFolderView*>(frame.GetLeftView()->GetPane(CLeftView::kJournalTree));
      const wxTreeItemId journal = journals ? journals->GetJournalItem(kBenchJournal) : wxTreeItemId();
      if (!journal.IsOk()) return Late(frame, "no journal list");
      journals->ShowJournal(kBenchJournal);
      onlineStep_ = 7;
      onlinePolls_ = 0;
      return false;
    }
    if (onlineStep_ == 7) {
      auto* articles = dynamic_cast<CJourFirstDlg*>(frame.GetRightView()->GetChild(CRightView::kJournalArticles));
      auto* date = articles ? dynamic_cast<wxStaticText*>(articles->FindWindow(CJourFirstDlg::kDateId)) : nullptr;
      // The article list has come once its date is shown.
      if (!date || !date->GetLabel().StartsWith(wxString::FromUTF8("发布日期：2")))
        return Late(frame, "no journal articles");
      // The cloud backup's list, signed in on the way; the list's box is
      // closed once the list has come. The command waits in the boxes'
      // own loops, where this poll goes on.
      onlineStep_ = 8;
      onlinePolls_ = 0;
      CallAfter([] {
        if (IMainFrameServices* services = GetMainFrameServices();
            services && services->IsCommandEnabled(CommandIds::kBackupList))
          services->ExecuteCommand(CommandIds::kBackupList);
      });
      return false;
    }
    if (onlineStep_ == 8) {
      for (wxWindow* window : wxTopLevelWindows) {
        if (auto* account = dynamic_cast<CServiceAccountDlg*>(window); account && account->IsModal()) {
          static_cast<wxTextCtrl*>(account->FindWindow(CServiceAccountDlg::kUserIdId))->SetValue("reader");
          static_cast<wxTextCtrl*>(account->FindWindow(CServiceAccountDlg::kPasswordId))->SetValue("secret");
          wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
          press.SetEventObject(account);
          wxPostEvent(account, press);
          return false;
        }
        if (auto* list = dynamic_cast<CBackupManagerDlg*>(window); list && list->IsModal()) {
          if (!list->IsListFetched() || list->GetReport()->GetItemCount() == 0) return Late(frame, "no backup list");
          list->EndModal(wxID_CANCEL);
          backupListed_ = true;
          return false;
        }
      }
      if (!backupListed_) return Late(frame, "no backup list");
      frame.OnSelectRibbonTab(11);
      onlineStep_ = 9;
      onlinePolls_ = 0;
      return false;
    }
    return onlineStep_ == 9 && onlinePolls_ >= 10;
  }

  // A step that has waited 30 s ends the start: the measure would not be
  // of the session.
  bool Late(CMainFrame& frame, const char* what) {
    if (onlinePolls_ >= 300) {
      std::printf("%s\n", what);
      std::fflush(stdout);
      frame.Close(true);
    }
    return false;
  }

  // The processor ticks of the process's threads by name, from
  // /proc/self/task/<tid>/stat (user and system time).
  static std::map<std::string, long> ThreadTicks() {
    std::map<std::string, long> ticks;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
      std::ifstream stat(task.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t open = line.find('('), close = line.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string field;
      long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
      }
      ticks[line.substr(open + 1, close - open - 1)] += utime + stime;
    }
    return ticks;
  }

  void Report() {
    const double share = (Bench::ProcessCpuMs() - cpuBefore_) / 10000.0 * 100.0;
    // Where the time went, by thread: a busy main thread is the program's
    // own polling; the others are the toolkit's or a task's.
    const long perSecond = sysconf(_SC_CLK_TCK);
    for (const auto& [name, ticks] : ThreadTicks()) {
      const long spent = ticks - threadsBefore_[name];
      if (spent > 0) std::printf("thread %s %.0f\n", name.c_str(), spent * 1000.0 / perSecond);
    }
    std::printf("idle %.2f\n", share);
    std::fflush(stdout);
    planted_.Stop();
    if (CMainFrame* frame = app_.GetMainFrame()) frame->Close(true);
  }

  CFolivexApp app_;
  wxTimer poll_;
  wxTimer measure_;
  wxTimer planted_;
  bool online_ = false;
  int onlineStep_ = 0;
  int onlinePolls_ = 0;
  int settlePolls_ = 0;
  bool backupListed_ = false;
  std::vector<CLIBrowserSearchView*> tabs_;
  CLISearchTabsView* perioscan_ = nullptr;
  CLISearchTabsView* browserTabs_ = nullptr;
  bool focused_ = false;
  double cpuBefore_ = 0;
  std::map<std::string, long> threadsBefore_;
};

// The floor, in the child process: a plain window whose virtual list shows
// the titles of the default database's folder 2 (the generated records'
// folder), every row of the program's list query stepped by plain SQLite
// before the window shows.
class FloorWatch : public PaintWatch {
  class TitleList : public wxListCtrl {
   public:
    TitleList(wxWindow* parent, std::vector<std::string> titles)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
          titles_(std::move(titles)) {
      AppendColumn(wxString::FromUTF8("标题"), wxLIST_FORMAT_LEFT, 600);
      SetItemCount(static_cast<long>(titles_.size()));
    }

   private:
    wxString OnGetItemText(long item, long) const override {
      return wxString::FromUTF8(titles_[static_cast<std::size_t>(item)]);
    }
    std::vector<std::string> titles_;
  };

 public:
  bool OnInit() override {
    const std::string path = std::string(std::getenv("FOLIVEX_HOME")) + "/DB/Reference.fvd";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    std::vector<std::string> titles;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = ListQuerySql(FolderWhere(2));
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      // The columns' order is the list query's own: the title's place is
      // found by name.
      int title = 0;
      for (int i = 0; i < sqlite3_column_count(statement); ++i)
        if (std::string(sqlite3_column_name(statement, i)) == "Title") title = i;
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, title);
        titles.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    frame_ = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("医学Folivex"), wxDefaultPosition, wxSize(1024, 700));
    list_ = new TitleList(frame_, std::move(titles));
    frame_->Show();
    Watch();
    return true;
  }

 private:
  wxTopLevelWindow* MainWindow() const override { return frame_; }
  bool ListWithRows(wxWindow* window) const override { return window == list_ && list_->GetItemCount() > 0; }
  void End() override { frame_->Close(true); }

  wxFrame* frame_ = nullptr;
  TitleList* list_ = nullptr;
};

// The program folder of the starts: the build's shipped files, no guide,
// the generated database as the default one, and the profile and settings
// kept inside it.
fs::path LayProgramFolder(const fs::path& database) {
  const fs::path folder = fs::temp_directory_path() / ("startup_bench_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "DB");
  for (const char* name : {"Config.xml", "Template.xml", "Magazine.fvs", "MeSH.fvs", "NewUserTab.fvt", "NewRssTab.fvr",
                           "CitFormats", "Xslt", "libRss.so", "image"}) {
    const fs::path from = fs::path(FOLIVEX_PROGRAM) / name;
    if (fs::exists(from)) fs::copy(from, folder / name, fs::copy_options::recursive);
  }
  std::ofstream(folder / "userconfig.xml") << "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>";
  fs::copy_file(database, folder / "DB" / "Reference.fvd");
  fs::create_directories(folder / "runtime");
  fs::permissions(folder / "runtime", fs::perms::owner_all);
  return folder;
}

struct StartResult {
  double painted = -1, rows = -1, idle = -1;
  long resident = 0;
  // "<thread name> <ms>" for each thread that used the processor while idle.
  std::vector<std::string> threads;
  // What else the start said (why it could not be measured).
  std::vector<std::string> notes;
};

std::optional<StartResult> RunStart(const fs::path& self, const fs::path& folder, const char* mode) {
  const std::string home = "FOLIVEX_HOME=" + folder.string();
  const std::string profile = "FOLIVEX_PROFILE_DIR=" + (folder / "profile").string();
  const std::string runtime = "XDG_RUNTIME_DIR=" + (folder / "runtime").string();
  const std::string shared = "FOLIVEX_SHARED_SETTINGS=" + (folder / "SharedSettings.json").string();
  const std::string classes = "FOLIVEX_CLASS_REGISTRY=" + (folder / "classes.reg").string();
  std::vector<std::string> environment = {home, profile, runtime, shared, classes, "NO_AT_BRIDGE=1"};
  const std::size_t own = environment.size();
  for (char** entry = environ; *entry; ++entry) {
    // A variable set above is the start's own (this process may name
    // another program folder of its own).
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    if (std::none_of(environment.begin(), environment.begin() + static_cast<std::ptrdiff_t>(own),
                     [&](const std::string& set) { return set.compare(0, name.size(), name) == 0; }))
      environment.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string display = fs::path(FOLIVEX_SOURCE_DIR) / "tests" / "support" / "own-display";
  std::vector<std::string> arguments = {"dbus-run-session", "--", display, self.string(), mode};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);

  StartResult result;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name == "painted") words >> result.painted;
    else if (name == "rows") words >> result.rows;
    else if (name == "resident") words >> result.resident;
    else if (name == "idle") words >> result.idle;
    else if (name == "thread") result.threads.push_back(line.substr(name.size() + 1));
    else if (!line.empty()) result.notes.push_back(line);
  }
  if (result.painted < 0 && result.idle < 0 && result.notes.empty()) return std::nullopt;
  return result;
}

struct Medians {
  std::vector<double> painted, rows, resident;
};

void Record(Medians& into, const char* name, int start, const StartResult& result) {
  std::printf("start %d, %s: main window painted %.0f ms, first rows %.0f ms, resident %.0f MB\n", start, name,
              result.painted, result.rows, result.resident / 1048576.0);
  std::fflush(stdout);
  into.painted.push_back(result.painted);
  if (result.rows >= 0) into.rows.push_back(result.rows);
  into.resident.push_back(static_cast<double>(result.resident) / 1048576.0);
}

void PrintMedians(const char* name, long records, const Medians& side) {
  std::printf("%s, %ld records, %zu starts: main window painted %.0f ms, first rows %.0f ms, resident %.0f MB "
              "(medians)\n",
              name, records, side.painted.size(), Bench::Median(side.painted),
              side.rows.empty() ? -1.0 : Bench::Median(side.rows), Bench::Median(side.resident));
}

int Measure(const fs::path& self, long records, int starts) {
  const fs::path database = fs::path(FOLIVEX_BENCH_DATA) / ("startup-" + std::to_string(records) + ".fvd");
  if (!fs::exists(database)) {
    fs::create_directories(database.parent_path());
    Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, database, records);
  }
  Medians program, floor;
  std::vector<double> paintRatios, rowRatios;
  for (int i = 0; i < starts; ++i) {
    // A folder of its own each time: the database as generated, nothing a
    // previous start left. The floor goes first in every other round.
    std::optional<StartResult> results[2];
    const auto start = [&](bool floorTurn) {
      const fs::path folder = LayProgramFolder(database);
      results[floorTurn ? 1 : 0] = RunStart(self, folder, floorTurn ? "--floor" : "--start");
      fs::remove_all(folder);
    };
    Bench::Alternate(i, [&] { start(true); }, [&] { start(false); });
    if (!results[0] || !results[1]) {
      std::printf("round %d failed (%s)\n", i + 1, results[0] ? "floor" : "program");
      continue;
    }
    Record(program, "program", i + 1, *results[0]);
    Record(floor, "floor", i + 1, *results[1]);
    paintRatios.push_back(results[0]->painted / results[1]->painted);
    if (results[0]->rows > 0 && results[1]->rows > 0) rowRatios.push_back(results[0]->rows / results[1]->rows);
  }
  if (program.painted.empty()) return 1;
  PrintMedians("program", records, program);
  PrintMedians("floor", records, floor);
  Bench::PrintRatio("painted program/floor cold", paintRatios);
  if (!rowRatios.empty()) Bench::PrintRatio("first rows program/floor cold", rowRatios);
  std::printf("%s\n", Bench::LoadText().c_str());
  return 0;
}

// One start of the program left idle on the generated database: its share
// of a core, printed with its threads, or none when it could not be measured.
std::optional<double> IdleShare(const fs::path& self, long records, bool online) {
  const fs::path database = fs::path(FOLIVEX_BENCH_DATA) / ("startup-" + std::to_string(records) + ".fvd");
  if (!fs::exists(database)) {
    fs::create_directories(database.parent_path());
    Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, database, records);
  }
  const fs::path folder = LayProgramFolder(database);
  // The online session's journal service, on 127.0.0.1 in this process for
  // the start's whole run; the program folder names it.
  std::optional<Folivex::Test::TempProgramFolder> scratch;
  std::optional<Folivex::Test::FakeJournalService> journals;
  std::optional<Folivex::Test::FakeBackupService> backups;
  std::optional<Perioscan::Test::PeriodicalSite> site;
  if (online) {
    scratch.emplace();
    journals.emplace(*scratch);
    backups.emplace();
    backups->AddBackup({0, "我的题录", "每周", "<RAL/>"});
    // The Perioscan plug-in and the fixture site its driver searches.
    site.emplace();
    fs::create_directories(folder / "Plugins");
    fs::copy_file(PERIOSCAN_PLUGIN, folder / "Plugins" / "Perioscan.ipm");
    fs::copy_file(fs::path(FOLIVEX_PROGRAM) / "PluginConfig.xml", folder / "PluginConfig.xml");
    // One [Quillet] section names the three services.
    const std::string backupIni = backups->IniText();
    std::ofstream(folder / "folivexcfg.ini") << scratch->ReadFile("folivexcfg.ini")
                                             << backupIni.substr(backupIni.find('\n') + 1)
                                             << "PerioscanSite=" << site->Base() << "\n";
  }
  const std::optional<StartResult> result = RunStart(self, folder, online ? "--idle-online" : "--idle");
  fs::remove_all(folder);
  if (!result || result->idle < 0) {
    std::printf("the idle program could not be measured\n");
    if (result)
      for (const std::string& note : result->notes) std::printf("  %s\n", note.c_str());
    return std::nullopt;
  }
  std::printf("idle program%s, %ld records, a record in the editor: %.2f %% of a core over 10 s\n",
              online ? " after the online pages (three browser tabs opened and two closed, a Perioscan search, a journal's "
                       "articles, the backup list)" : "", records, result->idle);
  for (const std::string& thread : result->threads) std::printf("  thread %s ms\n", thread.c_str());
  return result->idle;
}

// `runs` rounds of the online idle measure beside the plain one, in
// alternating order, then the medians of both: the plain start is the floor
// the online session must come back to. Exits 1 when the online median is
// 1 % of a core or more.
int CompareIdle(const fs::path& self, long records, int runs) {
  std::vector<double> plain, online;
  for (int i = 0; i < runs; ++i) {
    std::optional<double> shares[2];
    Bench::Alternate(
        i, [&] { shares[0] = IdleShare(self, records, false); }, [&] { shares[1] = IdleShare(self, records, true); });
    if (shares[0]) plain.push_back(*shares[0]);
    if (shares[1]) online.push_back(*shares[1]);
  }
  if (plain.empty() || online.empty()) return 1;
  const double onlineMedian = Bench::Median(online);
  std::printf("idle program, %ld records: median %.2f %% of a core over %zu runs\n", records, Bench::Median(plain),
              plain.size());
  std::printf("idle program after the online pages, %ld records: median %.2f %% of a core over %zu runs\n", records,
              onlineMedian, online.size());
  std::printf("%s\n", Bench::LoadText().c_str());
  return onlineMedian < 1.0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // The program's web views draw as its own main has them draw.
  ChooseWebViewDrawing();
  if (argc > 1 && std::string(argv[1]) == "--start") {
    InstallAssertTrace();
    wxApp::SetInstance(new StartWatch());
    return wxEntry(argc, argv);
  }
  if (argc > 1 && (std::string(argv[1]) == "--idle" || std::string(argv[1]) == "--idle-online")) {
    InstallAssertTrace();
    wxApp::SetInstance(new IdleWatch(std::string(argv[1]) == "--idle-online"));
    return wxEntry(argc, argv);
  }
  if (argc > 1 && (std::string(argv[1]) == "idle" || std::string(argv[1]) == "idle-online")) {
    const fs::path self = fs::canonical("/proc/self/exe");
    const long records = argc > 2 ? std::atol(argv[2]) : 100000;
    if (std::string(argv[1]) == "idle-online" && argc > 3) return CompareIdle(self, records, std::atoi(argv[3]));
    const std::optional<double> share = IdleShare(self, records, std::string(argv[1]) == "idle-online");
    std::printf("%s\n", Bench::LoadText().c_str());
    return share && *share < 1.0 ? 0 : 1;
  }
  if (argc > 1 && std::string(argv[1]) == "--floor") {
    wxApp::SetInstance(new FloorWatch());
    return wxEntry(argc, argv);
  }
  const long records = argc > 1 ? std::atol(argv[1]) : 100000;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 5;
  return Measure(fs::canonical("/proc/self/exe"), records, starts);
}
