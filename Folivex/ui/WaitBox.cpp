#include "Folivex/ui/WaitBox.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "Folivex/ui/EventPump.h"
#include "SRC/PageScript.h"

namespace {

// Until the work says how far it is, the progress bar moves one step per
// tick and starts again after 100, so a sweep takes about five seconds.
constexpr int kProgressTickMs = 50;
constexpr int kProgressEnd = 100;

}  // namespace

// The box itself: a borderless frame over its owner, sized in dialog units
// so that it follows the font.
class CWaitBoxWindow : public wxFrame {
 public:
  CWaitBoxWindow(wxWindow* owner, bool withProgress, std::function<void()> cancel)
      : wxFrame(owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW |
                    (owner ? wxFRAME_FLOAT_ON_PARENT : wxSTAY_ON_TOP)) {
    auto* panel = new wxPanel(this);
    text_ = new wxStaticText(panel, CWaitBox::kTextId, wxString::FromUTF8(CWaitBox::kDefaultText),
                             ConvertDialogToPixels(wxPoint(10, 10)), ConvertDialogToPixels(wxSize(180, 17)),
                             wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE);
    if (withProgress) {
      progress_ = new wxGauge(panel, CWaitBox::kProgressId, kProgressEnd, ConvertDialogToPixels(wxPoint(10, 30)),
                              ConvertDialogToPixels(wxSize(180, 8)));
      timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Advance(); });
    }
    int height = withProgress ? 50 : 35;
    if (cancel) {
      auto* button = new wxButton(panel, CWaitBox::kCancelId, wxString::FromUTF8("取消"),
                                  ConvertDialogToPixels(wxPoint(75, height - 4)), ConvertDialogToPixels(wxSize(50, 14)));
      button->Bind(wxEVT_BUTTON, [button, cancel](wxCommandEvent&) {
        button->Disable();
        cancel();
      });
      height += 16;
    }
    SetClientSize(ConvertDialogToPixels(wxSize(200, height)));
    if (owner)
      CentreOnParent();
    else
      CentreOnScreen();
  }

  // The bar sweeps while the box is shown: a box hidden behind a message
  // box would otherwise wake the program 20 times a second for nothing.
  bool Show(bool show = true) override {
    if (progress_ && !shareShown_) {
      if (show)
        timer_.Start(kProgressTickMs);
      else
        timer_.Stop();
    }
    return wxFrame::Show(show);
  }

  void SetLine(const std::string& text) {
    text_->SetLabelText(wxString::FromUTF8(text.c_str()));
    text_->Update();
  }

  // The bar stops sweeping and shows the share of the work done.
  void SetShare(int share) {
    if (!progress_) return;
    shareShown_ = true;
    timer_.Stop();
    progress_->SetValue(std::clamp(share, 0, kProgressEnd));
    progress_->Update();
  }

 private:
  void Advance() {
    progress_->SetValue(position_);
    if (++position_ > kProgressEnd) position_ = 0;
  }

  wxStaticText* text_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxTimer timer_;
  int position_ = 0;
  // The bar shows the work's share instead of sweeping.
  bool shareShown_ = false;
};

CWaitBox::CWaitBox(wxWindow* owner, bool threaded, int delay)
    : owner_(owner),
      threaded_(threaded),
      showAt_(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(delay, 0))) {
  SetBusyCursor(true);
  if (owner && owner->IsThisEnabled()) {
    if (wxWindow* focus = wxWindow::FindFocus(); focus && wxGetTopLevelParent(focus) == wxGetTopLevelParent(owner))
      focus_ = focus;
    owner->Disable();
    ownerDisabled_ = true;
  }
  if (!threaded_) CreateBox();
}

CWaitBox::~CWaitBox() { Close(); }

wxWindow* CWaitBox::GetBox() const { return box_.get(); }

void CWaitBox::SetText(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    textRequest_ = text;
  }
  if (wxIsMainThread())
    ApplyRequests();
  else
    wxWakeUpIdle();
}

void CWaitBox::SetCancel(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  if (cancel_ || !box_) return;
  if (wxWindow* button = box_->FindWindow(kCancelId)) button->Disable();
}

void CWaitBox::SetProgress(std::int64_t done, std::int64_t total) {
  if (total <= 0) return;
  const int share = static_cast<int>(std::clamp<std::int64_t>(done, 0, total) * kProgressEnd / total);
  {
    std::lock_guard lock(mutex_);
    shareRequest_ = share;
  }
  if (wxIsMainThread())
    ApplyRequests();
  else
    wxWakeUpIdle();
}

void CWaitBox::Show() {
  {
    std::lock_guard lock(mutex_);
    hidden_ = false;
    showRequest_ = true;
  }
  if (wxIsMainThread())
    ApplyRequests();
  else
    wxWakeUpIdle();
}

void CWaitBox::Hide() {
  {
    std::lock_guard lock(mutex_);
    hidden_ = true;
    showRequest_ = false;
  }
  if (wxIsMainThread())
    ApplyRequests();
  else
    wxWakeUpIdle();
}

void CWaitBox::ApplyRequests() {
  std::optional<std::string> text;
  std::optional<bool> show;
  std::optional<int> share;
  {
    std::lock_guard lock(mutex_);
    text.swap(textRequest_);
    show.swap(showRequest_);
    share.swap(shareRequest_);
  }
  auto* box = static_cast<CWaitBoxWindow*>(box_.get());
  if (share) {
    if (box)
      box->SetShare(*share);
    else
      keptShare_ = share;
  }
  if (text) {
    if (box)
      box->SetLine(*text);
    else
      keptText_ = *text;
  }
  if (show && box) {
    if (*show) {
      SetBusyCursor(true);
      box->Show();
      box->Update();
    } else {
      box->Hide();
      SetBusyCursor(false);
    }
  }
}

void CWaitBox::CreateBox() {
  auto* box = new CWaitBoxWindow(owner_.get(), threaded_, threaded_ ? cancel_ : nullptr);
  box_ = box;
  if (!keptText_.empty()) box->SetLine(keptText_);
  keptText_.clear();
  if (keptShare_) box->SetShare(*keptShare_);
  keptShare_.reset();
  if (!threaded_) return;
  bool hidden = false;
  {
    std::lock_guard lock(mutex_);
    hidden = hidden_;
  }
  if (!hidden) {
    SetBusyCursor(true);
    box->Show();
    box->Update();
  }
}

void CWaitBox::RunOnWorker(const std::function<void()>& body) {
  wxASSERT_MSG(wxIsMainThread(), "the wait box runs its work from the user-interface thread");
  try {
    // The work holds what the idle pass reads (the database connection, the
    // record set's rows), and the window it would update is disabled: no
    // idle pass until the work ends. Events, posted messages among them,
    // still run.
    const PageScriptWait noIdlePass;
    // The box appears within one dispatch slice of its due time.
    RunOffTheUiThread(body, [&] {
      ApplyRequests();
      if (threaded_ && !closed_ && !box_ && std::chrono::steady_clock::now() >= showAt_) CreateBox();
    });
  } catch (...) {
    // A failed work ends the wait: the box that tells the failure comes
    // after this one has gone, over a window that takes input again, and
    // nothing of the wait keeps the program busy while it stands.
    Close();
    throw;
  }
  ApplyRequests();
}

void CWaitBox::SetBusyCursor(bool busy) {
  if (busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy)
    wxBeginBusyCursor();
  else
    wxEndBusyCursor();
}

void CWaitBox::Close() {
  closed_ = true;
  if (ownerDisabled_ && owner_) owner_->Enable();
  ownerDisabled_ = false;
  wxWindow* box = box_.get();
  if (box) {
    if (owner_ && static_cast<wxFrame*>(box)->IsActive()) owner_->Raise();
    // Destroy alone leaves the last shown window on the screen until idle.
    box->Hide();
    box->Destroy();
    box_ = nullptr;
  }
  // Unless the keyboard has gone to another window meanwhile.
  if (focus_ && focus_->IsEnabled()) {
    wxWindow* now = wxWindow::FindFocus();
    if (!now || (box && wxGetTopLevelParent(now) == box)) focus_->SetFocus();
  }
  focus_ = nullptr;
  SetBusyCursor(false);
  keptText_.clear();
  keptShare_.reset();
  std::lock_guard lock(mutex_);
  textRequest_.reset();
  showRequest_.reset();
  shareRequest_.reset();
}
