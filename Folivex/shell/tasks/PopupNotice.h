#pragma once
// Popup notices: a small window in the corner of the screen that tells the
// user that background work ended ("Folivex－－全文下载完成"), with an optional
// blue "查看>>" link that selects the records concerned, and a close box.
// It closes itself after 10 s, but not while the pointer rests on it (the
// user reads it or is about to click it; leaving starts the 10 s again), and
// deletes itself when it closes.
//
// The notice reports to its owner (the main frame, or none) by
// WM_POPUP_NOTIFY: code 1 when an item is clicked (lParam points to a
// PopupNoticeItem; the owner closes the notice when it is the link), code 2
// once when the notice closes (lParam the notice).

#include "Folivex/shell/tasks/PopupNoticeLayout.h"
#include "Platform/WindowMessages.h"

#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

// The notice's reports to its owner. wParam the code (1 item clicked, 2
// closed); answered with 1.
constexpr UINT WM_POPUP_NOTIFY = WM_USER + 9177;
constexpr WPARAM kPopupItemClicked = 1;
constexpr WPARAM kPopupStateChanged = 2;

class CPopupNotice;

struct PopupNoticeItem {
  int id = 0;               // CPopupNoticeLayout::kLinkId for the link
  std::string linkCommand;  // the record ids the link selects, comma separated
  CPopupNotice* popup = nullptr;
};

class CPopupNotice : public wxFrame {
 public:
  CPopupNotice(HWND owner, const NoticeText& text, const std::string& linkCommand, bool hasLink);
  ~CPopupNotice() override;

  const CPopupNoticeLayout& Layout() const { return layout_; }
  const NoticeText& Text() const { return text_; }

 private:
  static CPopupNoticeLayout Fit(wxWindow* window, const NoticeText& text, bool hasLink, wxArrayString& lines);
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);

  HWND owner_;
  NoticeText text_;
  std::string linkCommand_;
  wxArrayString bodyLines_;
  CPopupNoticeLayout layout_;
  wxTimer timer_;
  bool closed_ = false;
  bool dragging_ = false;
  wxPoint dragOffset_;
};

// Builds and shows a notice; returns it (it deletes itself when it closes).
CPopupNotice* ShowPopupNotice(HWND owner, const NoticeText& text, const std::string& linkCommand, bool hasLink);

// The notices of the program's texts, owned by the main frame when it is
// there; null when the id names no notice. "XXX" is replaced by `text`, then
// "DDD" by the number; the link shows when the number is not 0.
CPopupNotice* ShowRtfNotice(int resourceId, const std::string& text, int number, const std::string& linkCommand);
// "XXX" and "YYY" by the two numbers, and `details` as lines below (none
// when empty); the link shows when the first is not 0.
CPopupNotice* ShowRtfNoticeWithCounts(int resourceId, int first, int second, const std::string& linkCommand,
                                      const std::string& details = std::string());
// "DDD" by the number, and `details` as lines below; no link.
CPopupNotice* ShowRtfNoticePlain(int resourceId, int number, const std::string& details = std::string());
