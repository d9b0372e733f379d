#include "Folivex/shell/startup/WelcomeWindow.h"

#include <chrono>

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/ModalDialogCount.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/ProgramFolder.h"

namespace {

// The film program finds its window and plays; the splash looks again every
// half second whether it has ended.
constexpr std::chrono::milliseconds kFilmPoll{500};
constexpr std::chrono::milliseconds kPumpBudget{50};
// A window manager maps a new window within a few milliseconds; the start
// does not wait longer than this for it.
constexpr std::chrono::milliseconds kMapWait{1000};

class CWelcomeFrame : public wxFrame {
 public:
  CWelcomeFrame()
      : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_SHAPED) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      if (picture_.IsOk()) dc.DrawBitmap(picture_, 0, 0);
      painted_ = true;
    });
  }

  // The first paint comes once the window is really on the screen, which
  // under a window manager is later than Show.
  bool WasPainted() const { return painted_; }

  void SetPicture(const wxImage& picture) {
    picture_ = wxBitmap(picture);
    SetShape(picture.HasAlpha() ? CBitmapHandling::AlphaToRegion(picture) : wxRegion());
    Refresh();
  }

 private:
  wxBitmap picture_;
  bool painted_ = false;
};

}  // namespace

CWelcomeWindow::CWelcomeWindow() {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); });
}

CWelcomeWindow::~CWelcomeWindow() {
  timer_.Stop();
  if (wxFrame* window = window_.get()) {
    window->Hide();
    window->Destroy();
  }
}

wxFrame* CWelcomeWindow::GetWindow() const { return window_.get(); }

void CWelcomeWindow::AddItem(const std::filesystem::path& path, int kind) { rotation_.AddItem({path, kind}); }

bool CWelcomeWindow::Show(const std::string& title) {
  title_ = title;
  const WelcomeItem* shown = rotation_.Start([this](const WelcomeItem& item) {
    if (item.kind == kWelcomePicture) return ShowPicture(item.path);
    if (item.kind == kWelcomeProgram) return RunFilm(item.path);
    return false;
  });
  if (!shown) return false;
  if (rotation_.IsRotating() && interval_ > 0) timer_.Start(interval_);
  if (const long long total = rotation_.TotalTime(interval_); total > 0) {
    displayTime_ = std::chrono::milliseconds(total);
    shownAt_ = EventClock::now();
    modalTimeAtShow_ = CModalDialogCount::Instance().ModalTime();
  }
  return true;
}

bool CWelcomeWindow::ShowPicture(const std::filesystem::path& path) {
  const wxImage picture = LoadPicture(path);
  if (!picture.IsOk()) return false;
  auto* window = static_cast<CWelcomeFrame*>(window_.get());
  const bool created = !window;
  if (created) {
    window = new CWelcomeFrame();
    window_ = window;
  }
  window->SetTitle(wxString::FromUTF8(title_.c_str()));
  const wxSize size = picture.GetSize();
  const wxSize screen = wxGetDisplaySize();
  window->SetSize((screen.x - size.x) / 2, (screen.y - size.y) / 2, size.x, size.y);
  window->SetPicture(picture);
  window->Show();
  window->Update();
  // The start goes on blocking for a while now. A question asked meanwhile
  // belongs to the splash and stands above it only when the window manager
  // knows the splash first; otherwise the splash arrives later, on top.
  if (created) DispatchEventsUntil([window] { return window->WasPainted(); }, EventClock::now() + kMapWait);
  return true;
}

bool CWelcomeWindow::RunFilm(const std::filesystem::path& path) {
  if (!IsProgramFile(path)) return false;
  // A film that cannot start leaves the start-up as it is.
  film_.Start(path, {}, Platform::GetProgramFolder());
  return true;
}

void CWelcomeWindow::OnTimer() {
  if (const WelcomeItem* item = rotation_.NextTick()) ShowPicture(item->path);
  if (!rotation_.IsRotating()) timer_.Stop();
}

void CWelcomeWindow::PumpMessages() {
  if (!rotation_.IsRotating() || !displayTime_) return;
  DispatchWaitingEvents(kPumpBudget);
}

void CWelcomeWindow::WaitUntilDone() {
  while (film_.IsRunning()) DispatchEventsUntil([] { return false; }, EventClock::now() + kFilmPoll);
  // A dialog opened while waiting moves the end on: look again after it.
  for (auto doneAt = DoneAt(); doneAt && EventClock::now() < *doneAt; doneAt = DoneAt())
    DispatchEventsUntil([] { return false; }, *doneAt);
}

std::optional<EventClock::time_point> CWelcomeWindow::DoneAt() const {
  if (!displayTime_) return std::nullopt;
  const auto questions = CModalDialogCount::Instance().ModalTime() - modalTimeAtShow_;
  return shownAt_ + *displayTime_ + std::chrono::duration_cast<EventClock::duration>(questions);
}
