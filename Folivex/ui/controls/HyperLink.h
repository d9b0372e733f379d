#pragma once
// CHyperLink: a text link in the link colour, the visited colour once
// visited, and the hover colour while the mouse is over it, sized to its
// text, with the link address as its tooltip. It does not open anything:
// the parent gets the click as a button event with the control's id.

#include <cstdint>

#include <wx/control.h>

class CHyperLink : public wxControl {
 public:
  using Colour = std::uint32_t;  // 0x00BBGGRR; -1 as hover colour: the system highlight
  static constexpr Colour kSystemHighlight = 0xFFFFFFFF;

  CHyperLink(wxWindow* parent, wxWindowID id, const wxString& text, const wxString& url = wxString(),
             const wxPoint& pos = wxDefaultPosition, long style = wxALIGN_LEFT);

  void SetColours(Colour link, Colour visited, Colour hover = kSystemHighlight);
  void SetVisited(bool visited);
  // The colour the text is drawn in now.
  wxColour CurrentColour() const;
  const wxString& GetURL() const { return url_; }

 private:
  void FitToText();
  void OnPaint(wxPaintEvent& event);

  wxString url_;
  wxColour link_{0, 0, 238};
  wxColour visited_{85, 26, 139};
  wxColour hover_{255, 0, 0};
  bool hovering_ = false;
  bool visitedState_ = false;
};
