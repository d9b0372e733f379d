// The start of the whole program on a large database, as a user meets it:
// each start is a process of its own on an X display and a session bus of
// its own, on a program folder whose default database holds the generated
// records. A start reports, from the moment its process began, when the
// main window first painted and when the list first painted rows, and its
// resident memory then; this program prints the medians of several starts
// with the machine's load.
//
//   startup_bench [records=100000] [starts=5]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "Folivex/library/views/ReportControl.h"
#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/ui/AssertTrace.h"
#include "bench/DatabaseGenerator.h"
#include "bench/Summary.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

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

// One start, in the child process: the program's application object in a
// wxApp of ours that watches the main window's painting.
class StartWatch : public wxApp {
 public:
  bool OnInit() override {
    SetExitOnFrameDelete(true);
    if (!app_.InitInstance({})) {
      std::printf("failed\n");
      return false;
    }
    poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    poll_.Start(10);
    return true;
  }

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_PAINT) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    CMainFrame* frame = app_.GetMainFrame();
    if (!window || !frame || wxGetTopLevelParent(window) != frame || !frame->IsShown()) return Event_Skip;
    if (!painted_) painted_ = SinceProcessStart();
    if (auto* list = dynamic_cast<CReportControl*>(window); list && list->GetItemCount() > 0 && !rows_)
      rows_ = SinceProcessStart();
    return Event_Skip;
  }

  int OnExit() override {
    app_.ExitInstance();
    return wxApp::OnExit();
  }

 private:
  void Poll() {
    if (!rows_ && SinceProcessStart() < 180000) return;
    poll_.Stop();
    std::printf("painted %.0f\nrows %.0f\nresident %ld\n", painted_.value_or(-1), rows_.value_or(-1),
                Bench::ResidentBytes());
    std::fflush(stdout);
    if (CMainFrame* frame = app_.GetMainFrame()) frame->Close(true);
  }

  CFolivexApp app_;
  wxTimer poll_;
  std::optional<double> painted_;
  std::optional<double> rows_;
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
  double painted = -1, rows = -1;
  long resident = 0;
};

std::optional<StartResult> RunStart(const fs::path& self, const fs::path& folder) {
  const std::string home = "FOLIVEX_HOME=" + folder.string();
  const std::string profile = "FOLIVEX_PROFILE_DIR=" + (folder / "profile").string();
  const std::string runtime = "XDG_RUNTIME_DIR=" + (folder / "runtime").string();
  const std::string shared = "FOLIVEX_SHARED_SETTINGS=" + (folder / "SharedSettings.json").string();
  const std::string classes = "FOLIVEX_CLASS_REGISTRY=" + (folder / "classes.reg").string();
  std::vector<std::string> environment = {home, profile, runtime, shared, classes, "NO_AT_BRIDGE=1"};
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const std::string display = fs::path(FOLIVEX_SOURCE_DIR) / "tests" / "support" / "own-display";
  std::vector<std::string> arguments = {"dbus-run-session", "--", display, self.string(), "--start"};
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
  for (std::string name; lines >> name;) {
    if (name == "painted") lines >> result.painted;
    else if (name == "rows") lines >> result.rows;
    else if (name == "resident") lines >> result.resident;
  }
  if (result.painted < 0) return std::nullopt;
  return result;
}

int Measure(const fs::path& self, long records, int starts) {
  const fs::path database = fs::path(FOLIVEX_BENCH_DATA) / ("startup-" + std::to_string(records) + ".fvd");
  if (!fs::exists(database)) {
    fs::create_directories(database.parent_path());
    Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, database, records);
  }
  std::vector<double> painted, rows, resident;
  for (int i = 0; i < starts; ++i) {
    // A folder of its own each time: the database as generated, nothing a
    // previous start left.
    const fs::path folder = LayProgramFolder(database);
    const std::optional<StartResult> result = RunStart(self, folder);
    fs::remove_all(folder);
    if (!result) {
      std::printf("start %d failed\n", i + 1);
      continue;
    }
    std::printf("start %d: main window painted %.0f ms, first rows %.0f ms, resident %.0f MB\n", i + 1,
                result->painted, result->rows, result->resident / 1048576.0);
    std::fflush(stdout);
    painted.push_back(result->painted);
    if (result->rows >= 0) rows.push_back(result->rows);
    resident.push_back(static_cast<double>(result->resident) / 1048576.0);
  }
  if (painted.empty()) return 1;
  std::printf("%ld records, %zu starts: main window painted %.0f ms, first rows %.0f ms, resident %.0f MB (medians)\n",
              records, painted.size(), Bench::Median(painted), rows.empty() ? -1.0 : Bench::Median(rows),
              Bench::Median(resident));
  std::printf("%s\n", Bench::LoadText().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc > 1 && std::string(argv[1]) == "--start") {
    InstallAssertTrace();
    wxApp::SetInstance(new StartWatch());
    return wxEntry(argc, argv);
  }
  const long records = argc > 1 ? std::atol(argv[1]) : 100000;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 5;
  return Measure(fs::canonical("/proc/self/exe"), records, starts);
}
