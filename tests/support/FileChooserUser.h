#pragma once
// The user of the toolkit's file dialog in window tests. The dialog is the
// toolkit's own window, not among the program's top-level windows: a modal
// hook finds it, and the chooser itself is answered once it shows.

#include <filesystem>
#include <vector>

#include <wx/modalhook.h>
#include <wx/timer.h>

class wxFileDialog;

namespace Folivex::Test {

class FileChooserUser : public wxModalDialogHook {
 public:
  // To open: picks `paths` (all of one folder) and accepts. To save: goes to the folder of the one path, types its
  // name and accepts.
  enum class Mode { kOpen, kSave };

  explicit FileChooserUser(std::vector<std::filesystem::path> paths, Mode mode = Mode::kOpen);
  ~FileChooserUser() override;
  int Count() const { return count_; }

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  void Pick(wxFileDialog& dialog);

  std::vector<std::filesystem::path> paths_;
  Mode mode_;
  wxFileDialog* dialog_ = nullptr;
  wxTimer timer_;
  int count_ = 0;
};

}  // namespace Folivex::Test
