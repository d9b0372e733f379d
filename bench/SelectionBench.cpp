// The literature list's command states with a large selection.
//
//   selection_bench [records ...]          (default: 100000 300000)
//
// For each size, two generated libraries of that many records
// (DatabaseGenerator.h: every record in folder 2, kept in the build tree),
// one with Chinese and English titles in turn and one of Chinese titles
// alone, are shown in the list as an import leaves them: the list is told
// the records to select once loaded, then loads the folder. Once every row
// is selected, the update pass the main window makes after each event (a
// key, a click) is timed: the state generation moves on, as an event moves
// it, and every command of the list and of the library tools asks its
// state. Then the key Down, which leaves one row selected, is timed with
// the pass after it. Then two shapes the list cannot read off its row
// count: every row but one in the middle selected (全部选择, then one row
// let go of), with the pass alone and with the key Ctrl+Down, which moves
// only the focus; and two rows selected at the end: from the key Up on the
// last row, Shift+Down with its pass (and, untimed after each, Shift+Up
// back to one row). The keys go to the list's rows as the toolkit hands
// them on. Each figure is the median of 20 passes:
//
//   update pass, 100000 rows selected by an import: <ms> ms    (goal < 5 ms)
//   key Down and update pass, 100000 rows, one selected: <ms> ms (goal < 5 ms)
//   update pass, 100000 rows, 99999 selected: <ms> ms          (goal < 5 ms)
//   key Ctrl+Down and update pass, 100000 rows, 99999 selected: <ms> ms
//   key Shift+Down and update pass, 100000 rows, two selected at the end:
//     <ms> ms                                                  (goal < 5 ms)
//
// The selection itself is timed once per size ("selecting ... : <ms> ms").
// Runs under an X display (xvfb-run).

#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/library/views/LibraryPage.h"
#include "Folivex/tools/ToolHooks.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/CommandRouting.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Profile.h"
#include "Platform/Variant.h"
#include "Platform/WindowMessages.h"
#include "SRC/PageScript.h"
#include "bench/DatabaseGenerator.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kFolder = 2;
constexpr int kPasses = 20;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the events until `done`; false after two minutes.
bool DispatchUntil(const std::function<bool()>& done) {
  const auto limit = Clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (Clock::now() > limit) return false;
    wxTheApp->Yield(true);
    Platform::DispatchPendingMessages();
  }
  return true;
}

// The commands whose states the main window asks of the list, and the
// library tools' commands the list hands on.
std::vector<int> AskedCommands() {
  using namespace ListCommandIds;
  return {kSelectAll,       kInvertSelection, kFirstRecord,         kLastRecord,         kPreviousRecord,
          kNextRecord,      kCopy,            kCut,                 kPaste,              kDelete,
          kDeleteFromAllFolders, kRestore,    kEmptyRecycleBin,     kMarkEssence,        kMarkRead,
          kMarkUnread,      kClearCustomMarks, kFavourite,          kCancelFavourite,    kLinkToFolder,
          kMoveToFolder,    kNewRecord,       kImport,              kExport,             kInsertFulltext,
          kFindReplace,     kAutoUpdate,      kFulltextRequest,     kDownloadFulltext,   kPdfUpdate,
          kPubMedUpdate,    kCnkiUpdate,      kInsertCitations,     kAdvancedSort,       kPrint,
          CommandIds::kClassLabels, CommandIds::kFindDuplicates, CommandIds::kBatchEdit};
}

class SelectionBench : public CPageScriptApp {
 public:
  bool OnInit() override {
    std::setlocale(LC_ALL, "");
    for (int i = 1; i < argc; ++i) sizes_.push_back(std::atol(argv[i].utf8_str()));
    if (sizes_.empty()) sizes_ = {100000, 300000};
    CallAfter([this] {
      result_ = Run();
      ExitMainLoop();
    });
    return true;
  }
  int OnRun() override {
    wxApp::OnRun();
    return result_;
  }

 private:
  int Run() {
    const std::filesystem::path data(FOLIVEX_BENCH_DATA);
    const std::filesystem::path program(FOLIVEX_PROGRAM);
    std::filesystem::create_directories(data / "selection-profile");
    setenv("FOLIVEX_PROFILE_DIR", (data / "selection-profile").c_str(), 1);
    setenv("FOLIVEX_SHARED_SETTINGS", (data / "selection-profile" / "SharedSettings.json").c_str(), 1);
    if (!GetOperateConfig().Load(program / "Config.xml")) return Fail("Config.xml did not load");
    CSysManager* manager = GetSysManager();
    if (FAILED(CreateInstance(CLSID_Templates, &manager->m_pTemplates)) ||
        FAILED(manager->m_pTemplates->Load(Variant((program / "Template.xml").string()))))
      return Fail("Template.xml did not load");
    RegisterLibraryToolHooks();
    std::vector<std::string> lines;
    for (const long records : sizes_)
      for (const auto languages : {Bench::RecordLanguages::Alternating, Bench::RecordLanguages::ChineseOnly})
        if (const int failed = Measure(records, languages, lines)) return failed;
    std::printf("\n");
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
  }

  // Shows `records` generated records of the languages in the list, all
  // selected as an import leaves them, and times the update pass and a key.
  int Measure(long records, Bench::RecordLanguages languages, std::vector<std::string>& lines) {
    const std::filesystem::path data(FOLIVEX_BENCH_DATA);
    CSysManager* manager = GetSysManager();
    const bool chinese = languages == Bench::RecordLanguages::ChineseOnly;
    const std::filesystem::path path =
        data / ("selection-" + std::to_string(records) + (chinese ? "-chinese" : "") + ".fvd");
    if (!std::filesystem::exists(path)) {
      std::fprintf(stderr, "making %s\n", path.c_str());
      Bench::MakeLiteratureDatabase(FOLIVEX_USER_TEMPLATE, path, records, languages);
    }
    CComPtr<IUserTable> database;
    if (FAILED(CreateInstance(CLSID_UserTable, &database)) || FAILED(database->Open(path.string(), "")))
      return Fail("the database did not open");
    manager->ReplaceDatabase(database);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(1100, 700));
    auto* list = static_cast<CLIReportWnd*>(CreateLiteratureList(frame, 1101, Platform::Profile("Brambly", "Folivex 4.0")));
    frame->Show();
    std::vector<std::int32_t> ids(static_cast<std::size_t>(records));
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::int32_t>(i + 1);
    const auto select = Clock::now();
    list->SelectWhenLoaded(ids);
    ListShowRequest show;
    show.kind = ListShowRequest::kNode;
    show.force = 1;
    show.nodeCode = kFolder;
    const HWND window = Platform::MessageWindow::FromWindow(list);
    SendMessage(window, WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&show));
    if (!DispatchUntil([&] { return list->IsLoaded() && list->GetSelectedItemCount() == records; }))
      return Fail("the rows were not selected: " + std::to_string(list->GetSelectedItemCount()));
    const double selecting = MillisecondsSince(select);

    const char* rows = chinese ? "all-Chinese rows" : "rows";
    char line[200];
    std::snprintf(line, sizeof line, "update pass, %ld %s selected by an import: %.2f ms", records, rows,
                  MedianPass(window, [] {}));
    lines.push_back(line);
    // A key that moves to the next record: the list selects that row
    // alone, and the main window asks every state again.
    std::snprintf(line, sizeof line, "key Down and update pass, %ld %s, one selected: %.2f ms", records, rows,
                  MedianPass(window, [&] {
                    SendMessage(window, WM_COMMAND, static_cast<WPARAM>(ListCommandIds::kNextRecord));
                  }));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "loading and selecting %ld rows: %.0f ms", records, selecting);
    lines.push_back(line);

    wxWindow* rowsWindow = RowsOf(list);
    if (!rowsWindow) return Fail("the list has no rows window");
    const auto key = [rowsWindow](int code, bool shift, bool ctrl) {
      wxKeyEvent event(wxEVT_CHAR);
      event.m_keyCode = code;
      event.SetShiftDown(shift);
      event.SetControlDown(ctrl);
      event.SetEventObject(rowsWindow);
      rowsWindow->GetEventHandler()->ProcessEvent(event);
    };
    // Every row but one in the middle, as 全部选择 and a row let go of
    // leave them.
    SendMessage(window, WM_COMMAND, static_cast<WPARAM>(ListCommandIds::kSelectAll));
    list->SetItemState(static_cast<long>(records / 2), 0, wxLIST_STATE_SELECTED);
    if (list->GetSelectedItemCount() != records - 1) return Fail("every row but one was not selected");
    std::snprintf(line, sizeof line, "update pass, %ld %s, %ld selected: %.2f ms", records, rows, records - 1,
                  MedianPass(window, [] {}));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "key Ctrl+Down and update pass, %ld %s, %ld selected: %.2f ms", records, rows,
                  records - 1, MedianPass(window, [&] { key(WXK_DOWN, false, true); }));
    lines.push_back(line);
    if (list->GetSelectedItemCount() != records - 1) return Fail("Ctrl+Down changed the selection");
    // The last row, then Up: the row before it is selected alone, and the
    // toolkit's range starts there.
    SendMessage(window, WM_COMMAND, static_cast<WPARAM>(ListCommandIds::kLastRecord));
    key(WXK_UP, false, false);
    int twoSelected = 0;
    const double shiftPass = MedianPass(
        window,
        [&] {
          key(WXK_DOWN, true, false);
          if (list->GetSelectedItemCount() == 2 && list->NextSelectedRow(-1) == records - 2) ++twoSelected;
        },
        // Back to the one row after each pass, untimed.
        [&] { key(WXK_UP, true, false); });
    if (twoSelected != kPasses) return Fail("Shift+Down did not select the last two rows");
    std::snprintf(line, sizeof line, "key Shift+Down and update pass, %ld %s, two selected at the end: %.2f ms",
                  records, rows, shiftPass);
    lines.push_back(line);
    frame->Destroy();
    wxTheApp->ProcessIdle();
    Platform::DispatchPendingMessages();
    manager->ReplaceDatabase(nullptr);
    return 0;
  }

  // The median of the passes, each the event `event` and then every
  // command's state asked, as the main window's update after an event;
  // `after` runs after each pass, untimed.
  static double MedianPass(HWND window, const std::function<void()>& event, const std::function<void()>& after = {}) {
    const std::vector<int> commands = AskedCommands();
    std::vector<double> passes;
    for (int pass = 0; pass < kPasses; ++pass) {
      const auto start = Clock::now();
      event();
      CommandRouting::StatesChanged();
      for (const int command : commands) SendMessage(window, WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(command));
      passes.push_back(MillisecondsSince(start));
      if (after) after();
    }
    std::sort(passes.begin(), passes.end());
    return passes[passes.size() / 2];
  }

  // The list's window of rows, where the toolkit takes the keys: the child
  // below the column captions.
  static wxWindow* RowsOf(wxWindow* list) {
    for (wxWindow* child : list->GetChildren())
      if (child->GetPosition().y > 0) return child;
    return nullptr;
  }

  static int Fail(const std::string& why) {
    std::fprintf(stderr, "selection_bench: %s\n", why.c_str());
    return 1;
  }

  std::vector<long> sizes_;
  int result_ = 1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(SelectionBench);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
