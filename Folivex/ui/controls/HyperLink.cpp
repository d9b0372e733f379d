#include "Folivex/ui/controls/HyperLink.h"
#include "Folivex/ui/controls/WxColour.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

CHyperLink::CHyperLink(wxWindow* parent, wxWindowID id, const wxString& text, const wxString& url,
                       const wxPoint& pos, long style)
    : wxControl(parent, id, pos, wxDefaultSize, style | wxBORDER_NONE), url_(url) {
  SetLabel(text.empty() ? url : text);
  if (url_.empty()) url_ = GetLabel();
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCursor(wxCursor(wxCURSOR_HAND));
  SetToolTip(url_);
  FitToText();
  Bind(wxEVT_PAINT, &CHyperLink::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) {
    hovering_ = true;
    Refresh();
  });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    hovering_ = false;
    Refresh();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(click);
  });
}

void CHyperLink::SetColours(Colour link, Colour visited, Colour hover) {
  link_ = ToWx(link);
  visited_ = ToWx(visited);
  hover_ = hover == kSystemHighlight ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : ToWx(hover);
  Refresh();
}

void CHyperLink::SetVisited(bool visited) {
  visitedState_ = visited;
  Refresh();
}

wxColour CHyperLink::CurrentColour() const { return hovering_ ? hover_ : visitedState_ ? visited_ : link_; }

void CHyperLink::FitToText() {
  wxFont underlined = GetFont().Underlined();
  const wxSize text = GetTextExtent(GetLabel());
  const wxRect old = GetRect();
  wxRect fitted(old.GetPosition(), text);
  // The edge the style aligns to stays where it was.
  if (HasFlag(wxALIGN_CENTRE_HORIZONTAL)) fitted.x = old.x + (old.width - text.x) / 2;
  if (HasFlag(wxALIGN_RIGHT)) fitted.x = old.GetRight() + 1 - text.x;
  SetSize(fitted);
  SetMinSize(text);
}

void CHyperLink::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont().Underlined());
  dc.SetTextForeground(CurrentColour());
  dc.DrawText(GetLabel(), 0, 0);
}
