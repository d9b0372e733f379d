#include "tests/support/FileChooserUser.h"

#include <gtk/gtk.h>

#include <chrono>
#include <set>
#include <string>

#include <wx/filedlg.h>
#include <wx/utils.h>

namespace Folivex::Test {

FileChooserUser::FileChooserUser(std::vector<std::filesystem::path> paths, Mode mode)
    : paths_(std::move(paths)), mode_(mode) {
  Register();
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!dialog_ || !gtk_widget_get_visible(dialog_->GetHandle())) return;
    wxFileDialog* dialog = dialog_;
    dialog_ = nullptr;
    ++count_;
    Pick(*dialog);
  });
  timer_.Start(50);
}

FileChooserUser::~FileChooserUser() { Unregister(); }

int FileChooserUser::Enter(wxDialog* dialog) {
  if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) dialog_ = files;
  return wxID_NONE;
}

void FileChooserUser::Exit(wxDialog* dialog) {
  if (dialog == dialog_) dialog_ = nullptr;
}

namespace {

// A bounded turn of the toolkit's loop: the program's timers and idle work
// never let it run dry.
void Turn() {
  for (int turn = 0; turn < 20 && g_main_context_iteration(nullptr, FALSE); ++turn) {
  }
  wxMilliSleep(10);
}

std::set<std::string> Chosen(GtkFileChooser* chooser) {
  std::set<std::string> chosen;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* entry = names; entry; entry = entry->next) chosen.insert(static_cast<const char*>(entry->data));
  g_slist_free_full(names, g_free);
  return chosen;
}

}  // namespace

void FileChooserUser::Pick(wxFileDialog& dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
  std::set<std::string> wanted;
  // The chooser names files by their plain paths ("a/../b" comes back as "b").
  for (const std::filesystem::path& path : paths_) wanted.insert(std::filesystem::weakly_canonical(path).string());
  // The chooser reads the folder in the background, and names nothing until
  // it has. A selection asked for meanwhile starts the reading over, so it
  // is asked for again only now and then. Files that never show cancel the
  // dialog, and the test fails instead of hanging.
  const std::filesystem::path first(*wanted.begin());
  gtk_file_chooser_set_current_folder(chooser, first.parent_path().c_str());
  bool picked = false;
  const auto start = std::chrono::steady_clock::now();
  auto nextAsk = start;
  while (!picked && std::chrono::steady_clock::now() < start + std::chrono::seconds(30)) {
    if (std::chrono::steady_clock::now() >= nextAsk) {
      nextAsk = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      if (mode_ == Mode::kSave) {
        gtk_file_chooser_set_current_name(chooser, first.filename().c_str());
      } else if (wanted.size() == 1) {
        gtk_file_chooser_select_filename(chooser, wanted.begin()->c_str());
      } else {
        // Selecting files one by one keeps only the last: everything is
        // selected, and what is not wanted taken out again.
        gtk_file_chooser_select_all(chooser);
        for (const std::string& other : Chosen(chooser))
          if (!wanted.contains(other)) gtk_file_chooser_unselect_filename(chooser, other.c_str());
      }
    }
    picked = Chosen(chooser) == wanted;
    if (!picked) Turn();
  }
  gtk_dialog_response(GTK_DIALOG(dialog.GetHandle()), picked ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
}

}  // namespace Folivex::Test
