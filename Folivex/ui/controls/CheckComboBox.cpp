/*
 * Draws the check list and the closed box's text from one CCheckComboModel, which holds the items
 * and their states. Clicks and Space in the popup go to Toggle, which changes the model, calls
 * Refill and then tells the parent; the check setters do the same without the event. Refill brings
 * list and text in line with the model, so a change made directly through Model() needs a later
 * Refill to reach the closed box.
 */
#include "Folivex/ui/controls/CheckComboBox.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

// The open list: one row per item with its check box; the title row bold
// with a line under it.
class CCheckComboBox::Popup : public wxVListBox, public wxComboPopup {
 public:
  explicit Popup(CCheckComboBox& owner) : owner_(owner) {}

  bool Create(wxWindow* parent) override {
    if (!wxVListBox::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE)) return false;
    // There is no Skip here, so the list box's own click handling does not run: a click toggles
    // the row without moving the selection.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
      const int row = VirtualHitTest(event.GetPosition().y);
      if (row != wxNOT_FOUND) owner_.Toggle(row);
    });
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});  // the list stays open
    Bind(wxEVT_CHAR, [this](wxKeyEvent& event) {
      if (event.GetKeyCode() == WXK_SPACE && GetSelection() != wxNOT_FOUND) {
        owner_.Toggle(GetSelection());
        return;
      }
      event.Skip();
    });
    return true;
  }
  wxWindow* GetControl() override { return this; }
  // The box's text is derived from the model, so nothing is read back from it.
  void SetStringValue(const wxString&) override {}
  wxString GetStringValue() const override {
    return wxString::FromUTF8(owner_.model_.DisplayText(""));
  }
  void Update() {
    SetItemCount(owner_.model_.Count());
    Refresh();
  }

 private:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const int row = static_cast<int>(n);
    // The check box is a square one pixel clear of the row's top and bottom: a row 20 high gives a
    // box of 18 and a label area starting at x + 24.
    const int box = rect.height - 2;
    int flags = 0;
    const int state = owner_.model_.GetCheck(row);
    if (state == 1) flags |= wxCONTROL_CHECKED;
    if (state == 2) flags |= wxCONTROL_UNDETERMINED;
    wxRendererNative::Get().DrawCheckBox(const_cast<Popup*>(this), dc, wxRect(rect.x + 2, rect.y + 1, box, box),
                                         flags);
    const bool title = owner_.model_.HasTitle() && row == 0;
    wxFont font = GetFont();
    if (title) font.MakeBold();
    dc.SetFont(font);
    dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                       : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    dc.DrawLabel(" " + wxString::FromUTF8(owner_.model_.Text(row)),
                 wxRect(rect.x + box + 6, rect.y, rect.width - box - 6, rect.height), wxALIGN_CENTRE_VERTICAL);
    if (title) {
      dc.SetPen(wxPen(wxColour(192, 192, 192)));
      dc.DrawLine(rect.x + 2, rect.GetBottom(), rect.GetRight() - 20, rect.GetBottom());
    }
  }
  wxCoord OnMeasureItem(size_t) const override { return GetCharHeight() + 4; }

  CCheckComboBox& owner_;
};

CCheckComboBox::CCheckComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               bool hasTitle)
    : wxComboCtrl(parent, id, wxString(), pos, size, wxCB_READONLY), model_(hasTitle) {
  popup_ = new Popup(*this);
  // Takes ownership of the popup and, as LazyCreate is not overridden, creates its window at once,
  // so Refill can use it from the first AddString on.
  SetPopupControl(popup_);
}

int CCheckComboBox::AddString(const wxString& text) {
  const int index = model_.Add(text.utf8_string());
  Refill();
  return index;
}

int CCheckComboBox::SetCheck(int i, int state) {
  model_.SetCheck(i, state);
  Refill();
  return state;
}

void CCheckComboBox::SetCheckedTexts(const std::vector<std::string>& texts) {
  model_.SetCheckedTexts(texts);
  Refill();
}

void CCheckComboBox::SetCheckedValues(const std::string& list, bool byIndex) {
  model_.SetCheckedValues(list, byIndex);
  Refill();
}

void CCheckComboBox::Toggle(int i) {
  model_.Toggle(i);
  Refill();
  // Sent only after Refill, so a handler reads the new states. Its number is the index of the
  // toggled item, not a selection.
  wxCommandEvent changed(wxEVT_COMBOBOX, GetId());
  changed.SetEventObject(this);
  changed.SetInt(i);
  if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(changed);
}

void CCheckComboBox::Refill() {
  if (popup_) popup_->Update();
  // Linux has no list separator of the locale: ";" and a blank.
  SetText(wxString::FromUTF8(model_.DisplayText("")));
}
