// The program of the whole-program durability test, started as the program
// itself starts:
//
//   folivex_durability_child <database>
//
// It runs the program on <database> as the program's main does. Once the
// main window is up, it saves a record titled "对话框之前的题录" into the
// folder the tree shows (the dialog reads no empty log), chooses 打开数据库
// as the ribbon's button does, goes to the database's folder in the file
// dialog and, once the dialog has read
// the database, its "-wal" and its "-shm" (it reads the files it lists to
// tell their content type), cancels the dialog and writes 'r' on descriptor
// 3. After a byte on descriptor 4 it saves a record titled "对话框之后的题录"
// into the folder the tree shows and writes 's'. Then it runs until it is
// killed.
//
// Exit codes: 1 bad command line, 2 the start failed, 3 a step failed.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/ui/AssertTrace.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/Variant.h"
#include "SRC/PageScript.h"
#include "SRC/WebViewDrawing.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileCloseWatch.h"

namespace {

constexpr int kReports = 3;
constexpr int kOrders = 4;

void Report(char step) {
  if (write(kReports, &step, 1) != 1) _exit(3);
}

// The user of the file dialog: goes to the database's folder and cancels
// once the dialog has read the database's files.
class FileDialogUser : public wxModalDialogHook {
 public:
  explicit FileDialogUser(const std::filesystem::path& database)
      : folder_(database.parent_path()),
        files_{database.filename().string(), database.filename().string() + "-wal",
               database.filename().string() + "-shm"},
        watch_(folder_) {
    Register();
  }
  ~FileDialogUser() override {
    if (source_) g_source_remove(source_);
    Unregister();
  }

  bool Cancelled() const { return cancelled_; }

 protected:
  int Enter(wxDialog* dialog) override {
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (!files || watch_.Descriptor() < 0) return wxID_NONE;
    chooser_ = files->GetHandle();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser_), folder_.c_str());
    source_ = g_unix_fd_add(watch_.Descriptor(), G_IO_IN, &FileDialogUser::FilesClosed, this);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  static gboolean FilesClosed(gint, GIOCondition, gpointer self) {
    auto* user = static_cast<FileDialogUser*>(self);
    if (!user->watch_.ClosedAll(user->files_)) return G_SOURCE_CONTINUE;
    user->source_ = 0;
    user->cancelled_ = true;
    gtk_dialog_response(GTK_DIALOG(user->chooser_), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
  }

  std::filesystem::path folder_;
  std::set<std::string> files_;
  Folivex::Test::FileCloseWatch watch_;
  GtkWidget* chooser_ = nullptr;
  guint source_ = 0;
  bool cancelled_ = false;
};

bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) == 1;
}

bool SaveRecord(CMainFrame* frame, const std::string& title) {
  CLIFolderView* tree = Folivex::Test::FolderTree(frame);
  const FolderNodeData* shown = tree ? tree->GetSelectedNodeData() : nullptr;
  if (!shown || !shown->folder) return false;
  CComPtr<ILIRecord> record;
  return SUCCEEDED(shown->folder->NewRecord(&record)) &&
         SUCCEEDED(record->PutField(Variant(std::int32_t{7}), Variant(title))) &&
         SUCCEEDED(record->Save());
}

class DurabilityChildApp : public CPageScriptApp {
 public:
  bool OnInit() override {
    if (argc != 2) std::_Exit(1);
    database_ = std::filesystem::absolute(argv[1].utf8_string());
    if (!app_.InitInstance({database_.string()})) std::_Exit(2);
    CallAfter([this] { Drive(); });
    return true;
  }

 private:
  void Drive() {
    CMainFrame* frame = app_.GetMainFrame();
    if (!frame || !Folivex::Test::DispatchUntil([&] {
          return frame->IsShown() && frame->GetMainSplitter()->GetClientSize().x > 500;
        }))
      std::_Exit(2);
    if (!SaveRecord(frame, "对话框之前的题录")) std::_Exit(3);
    {
      FileDialogUser user(database_);
      frame->ExecuteCommand(CommandIds::kOpenDatabase);
      if (!user.Cancelled()) std::_Exit(3);
    }
    Report('r');
    if (!Folivex::Test::DispatchUntil([] { return Readable(kOrders); })) std::_Exit(3);
    char order = 0;
    if (read(kOrders, &order, 1) != 1 || !SaveRecord(frame, "对话框之后的题录")) std::_Exit(3);
    Report('s');
  }

  std::filesystem::path database_;
  CFolivexApp app_;
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  ChooseWebViewDrawing();
  InstallAssertTrace();
  wxApp::SetInstance(new DurabilityChildApp());
  return wxEntry(argc, argv);
}
