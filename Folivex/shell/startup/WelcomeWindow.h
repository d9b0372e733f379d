#pragma once
// The splash window of start-up: the pictures of the splash settings, one
// after the other on a timer, in a borderless window centred on the screen
// and as large as the picture. A picture with an alpha channel shapes the
// window to its visible pixels. An item that is a program plays a film
// instead; the splash then waits for that program to end.
//
//   CWelcomeWindow splash;
//   splash.AddItem(ProgramPath("Face\\Welcome.bmp"), kWelcomePicture);
//   splash.SetInterval(5000);
//   splash.Show("医学Folivex");
//   ...                      // start-up, calling splash.PumpMessages() now and then
//   splash.WaitUntilDone();  // the splash stays for its whole display time

#include <filesystem>
#include <optional>
#include <string>

#include <wx/timer.h>
#include <wx/weakref.h>

#include "Folivex/shell/startup/WelcomeRotation.h"
#include "Folivex/ui/EventPump.h"
#include "Platform/Process.h"

class wxFrame;

class CWelcomeWindow {
 public:
  CWelcomeWindow();
  ~CWelcomeWindow();
  CWelcomeWindow(const CWelcomeWindow&) = delete;
  CWelcomeWindow& operator=(const CWelcomeWindow&) = delete;

  // How long each picture stays, in milliseconds; set before Show.
  void SetInterval(int milliseconds) { interval_ = milliseconds; }
  void AddItem(const std::filesystem::path& path, int kind);

  // Shows the first item that can be shown and starts the display time of
  // all items (their number times the interval). False when none could be.
  bool Show(const std::string& title);

  // Lets waiting events through for at most 50 ms, so that the pictures
  // change during a long start-up; only while the rotation runs.
  void PumpMessages();

  // Returns once the film program has ended and the display time has passed,
  // dispatching events meanwhile. Time in which a modal dialog was open (a
  // question of the start-up, shown above the splash) does not count: the
  // splash stays as long after the answer as it had left before it.
  void WaitUntilDone();

  // The splash's window, null before the first picture and after it is gone.
  wxFrame* GetWindow() const;

 private:
  bool ShowPicture(const std::filesystem::path& path);
  bool RunFilm(const std::filesystem::path& path);
  void OnTimer();

  int interval_ = 5000;
  CWelcomeRotation rotation_;
  std::string title_;
  wxWeakRef<wxFrame> window_;
  wxTimer timer_;
  std::optional<EventClock::time_point> DoneAt() const;

  // The display time of all items, from the moment Show showed the first;
  // unset when nothing was shown.
  std::optional<EventClock::duration> displayTime_;
  EventClock::time_point shownAt_{};
  EventClock::duration modalTimeAtShow_{};
  Platform::CProcess film_;
};
