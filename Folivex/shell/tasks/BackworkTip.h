#pragma once
// CBackworkTip: the small always-on-top window at the bottom right of the
// work area that shows the running background tasks, one row each with an
// animated picture, a text and a "终止" link. A click on the link posts
// WM_TASK_STOP with the row's kind to the main frame; the minimise box
// turns the window into a notification-area icon, and a click on the icon
// brings it back. Where the desktop has no notification area the window
// stays: hidden, it could never come back.
//
// The main frame owns one tip and tells it SetTaskState; the window is made
// on the first call and hidden, not destroyed, while no task runs. Its
// decisions are CBackworkTipLayout's.

#include "Folivex/shell/startup/TrayIcon.h"
#include "Folivex/shell/tasks/BackworkTipLayout.h"
#include "Platform/WindowMessages.h"

#include <map>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/timer.h>

class CFulltextDownloadManager;

class CBackworkTip : public wxFrame, public Platform::MessageTarget {
 public:
  // The notification-area icon reports mouse actions with this message.
  static constexpr UINT kTrayMessage = WM_USER + 257;
  // The full-text manager's word that a record's end moved its counts.
  static constexpr UINT kCountMessage = WM_USER + 258;

  // `fulltext` gives the counts of the full-text row (may be null) and
  // tells the tip each time they move.
  explicit CBackworkTip(CFulltextDownloadManager* fulltext = nullptr);
  ~CBackworkTip() override;

  // 1 shows the kind's row, 2 (finished) and 3 (stopped) remove it.
  void SetTaskState(int kind, int state);
  const CBackworkTipLayout& Layout() const { return layout_; }
  // The pictures' animation runs while a row is shown on the screen.
  bool Animating() const { return animation_.IsRunning(); }
  // The text of the kind's row as the tip was last drawn; empty when that
  // drawing had no such row.
  std::string DrawnText(int kind) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateWindow();
  void LoadPictures();
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void Minimise();
  void Restore();
  // Starts or stops the animation as the tip is shown with rows or not.
  void FollowShownTasks();

  const CFulltextDownloadManager* fulltext_;
  CBackworkTipLayout layout_;
  CTrayIcon tray_;
  wxIcon icon_;
  wxBitmap minimise_;
  std::map<int, std::vector<wxBitmap>> pictures_;  // by picture key 1, 2, 4, 8
  wxTimer animation_;
  std::map<int, std::string> drawn_;  // DrawnText
  bool dragging_ = false;
  wxPoint dragOffset_;
};
