#pragma once
// CUpdateNoticePopup: a small notice at the bottom right of the work area
// that shows for ten seconds and goes: undecorated, above other windows,
// never taking the focus, slightly transparent, movable by dragging. Several
// stand one above the other. Its texts are plain text, never markup; a
// click on a link hands the link's id and target to the popup's owner and
// closes the popup.

#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

class wxStaticText;

class CUpdateNoticePopup final : public wxFrame {
 public:
  using LinkHandler = std::function<void(int id, const std::string& target)>;
  // How long a popup shows.
  static constexpr int kShowMilliseconds = 10000;

  // `band`: the background keeps a light band at the bottom.
  CUpdateNoticePopup(wxWindow* parent, bool band, LinkHandler onLink);
  ~CUpdateNoticePopup() override;

  // A text item at (left, top), wrapped at `wrapWidth` when it is > 0 and
  // then cut after `maxLines` lines (when > 0) with "…" at the cut.
  wxStaticText* AddText(wxPoint at, const std::string& text, int wrapWidth, bool bold = false,
                        const wxColour& colour = *wxBLACK, int maxLines = 0);
  // The number of lines the text takes wrapped at `wrapWidth` as AddText
  // wraps it, uncut.
  int WrappedLines(const std::string& text, int wrapWidth) const;
  void AddLink(wxPoint at, const std::string& text, int id, const std::string& target, bool asLink,
               const wxColour& colour = wxColour(0, 0, 255));
  void AddPicture(wxPoint at, const wxBitmap& picture);
  void AddCloseButton(wxPoint at, const wxBitmap& picture);
  // Sizes, places and shows the popup, and starts its time.
  void Popup(wxSize size);

  // The popups shown now, the oldest first.
  static const std::vector<CUpdateNoticePopup*>& Shown();
  // The item of a link, for a test that clicks it.
  wxWindow* LinkItem(int id) const;
  void ClickLink(int id);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnDragStart(wxMouseEvent& event);
  void OnDrag(wxMouseEvent& event);
  void OnDragEnd(wxMouseEvent& event);
  void CloseNow();

  struct Link {
    int id;
    std::string target;
    wxWindow* item;
  };

  bool band_;
  LinkHandler onLink_;
  std::vector<Link> links_;
  wxTimer closeTimer_;
  wxPoint dragOffset_;
  bool dragging_ = false;
};
