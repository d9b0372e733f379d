#pragma once
// The progress area of the two batch dialogs: the label "进度：" (1206), the
// progress bar (1187, 0 to 100, with its percentage), hidden until a run
// starts. While a run goes on the dialog shows its busy caption, its
// controls are disabled (a second click on its run button would start a
// second run inside the first) and the wait cursor shows; a failed run gives
// the dialog back as it was, with the failure reported.

#include "Folivex/tools/batch/BatchRun.h"

#include <wx/gdicmn.h>

#include <functional>
#include <string>

class wxDialog;
class wxGauge;
class wxSizer;
class wxStaticText;

class CBatchProgressArea final : public IBatchProgress {
 public:
  static constexpr int kLabelId = 1206;
  static constexpr int kBarId = 1187;

  // Makes the hidden controls in the dialog; the caller places Sizer().
  explicit CBatchProgressArea(wxDialog& dialog);

  wxSizer* Sizer() const { return sizer_; }
  wxGauge* Bar() const { return bar_; }

  void SetProgressText(const std::string& text) override;
  void SetProgress(int percent) override;

  // Runs `run` with the dialog busy under `busyCaption`. True when it went
  // through; false after a failure, which is reported over the dialog.
  bool RunBusy(const std::string& busyCaption, const std::function<void()>& run);

 private:
  // Grows the dialog by the area, or gives it its size back.
  void ShowProgressArea(bool show);
  // Lets the progress be drawn without taking the user's input.
  void Paint();

  wxDialog& dialog_;
  wxSizer* sizer_;
  wxStaticText* label_;
  wxGauge* bar_;
  wxStaticText* percent_;
  int shown_ = -1;
  bool busy_ = false;
  wxSize sizeBefore_;
};
