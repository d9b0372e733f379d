#pragma once
// The progress area of the two batch dialogs: the label "进度：" (1206), the
// progress bar (1187, 0 to 100, with its percentage), hidden until a run
// starts. While a run goes on the dialog shows its busy caption, its
// controls are disabled (a second click on its run button would start a
// second run inside the first) but for its close button, which reads "取消"
// and cancels the run, and the wait cursor shows; the run's writing goes on
// a worker, so the window keeps answering. A failed or cancelled run gives
// the dialog back as it was, a failure reported.

#include "Folivex/tools/batch/BatchRun.h"

#include <wx/gdicmn.h>

#include <atomic>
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

  // Either may be called from the worker; the controls change on the
  // user-interface thread.
  void SetProgressText(const std::string& text) override;
  void SetProgress(int percent) override;

  enum class Outcome { kDone, kCancelled, kFailed };
  // With the dialog busy under `busyCaption`: `prepare` on the
  // user-interface thread, `work` on a worker (it is to stop soon once the
  // flag is set, by throwing BatchCancelled), then `finish` on the
  // user-interface thread. A failure is reported over the dialog.
  Outcome RunBusy(const std::string& busyCaption, const std::function<void()>& prepare,
                  const std::function<void(const std::atomic<bool>& cancel)>& work,
                  const std::function<void()>& finish);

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
  std::atomic<bool> cancel_{false};
  // The percentage last sent from the worker.
  std::atomic<int> posted_{-1};
  wxSize sizeBefore_;
};
