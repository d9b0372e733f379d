#include "Folivex/ui/controls/DateBox.h"

#include <wx/calctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "Folivex/ui/controls/ControlRules.h"

// The toolkit's calendar as the box's drop-down. A click on a day writes it
// into the box; a double click or Enter also closes the calendar.
class CDateBoxCalendar : public wxCalendarCtrl, public wxComboPopup {
 public:
  explicit CDateBoxCalendar(CDateBox& box) : box_(box) {}

  bool Create(wxWindow* parent) override {
    if (!wxCalendarCtrl::Create(parent, wxID_ANY, box_.GetDate(), wxPoint(0, 0), wxDefaultSize, wxCAL_SHOW_HOLIDAYS))
      return false;
    Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent&) { box_.Choose(GetDate()); });
    Bind(wxEVT_CALENDAR_DOUBLECLICKED, [this](wxCalendarEvent&) {
      box_.Choose(GetDate());
      Dismiss();
    });
    Bind(wxEVT_KEY_DOWN, &CDateBoxCalendar::OnKey, this);
    return true;
  }
  wxWindow* GetControl() override { return this; }
  bool LazyCreate() override { return true; }
  // Called before every drop-down (the calendar opens on the box's day),
  // and on every change of the box's text, before the calendar exists too.
  void SetStringValue(const wxString&) override {
    if (!IsCreated()) return;
    wxDateTime first;
    wxDateTime last;
    box_.GetDateRange(&first, &last);
    SetDateRange(first, last);
    SetDate(box_.GetDate());
  }
  wxString GetStringValue() const override { return CDateBox::TextOf(box_.GetDate()); }
  wxSize GetAdjustedSize(int, int, int) override { return GetBestSize(); }

 private:
  // The keys reach the calendar from the box (the drop-down does not take
  // the keyboard's focus): arrows move by a day or a week, Page Up and Down
  // by a month, Enter takes the day and Esc closes.
  void OnKey(wxKeyEvent& event) {
    wxDateTime day = GetDate();
    switch (event.GetKeyCode()) {
      case WXK_LEFT: day -= wxDateSpan::Day(); break;
      case WXK_RIGHT: day += wxDateSpan::Day(); break;
      case WXK_UP: day -= wxDateSpan::Week(); break;
      case WXK_DOWN: day += wxDateSpan::Week(); break;
      case WXK_PAGEUP: day -= wxDateSpan::Month(); break;
      case WXK_PAGEDOWN: day += wxDateSpan::Month(); break;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER:
        box_.Choose(GetDate());
        Dismiss();
        return;
      case WXK_ESCAPE: Dismiss(); return;
      default: event.Skip(); return;
    }
    if (!box_.IsInRange(day)) return;
    SetDate(day);
    box_.Choose(day);
  }

  CDateBox& box_;
};

CDateBox::CDateBox(wxWindow* parent, wxWindowID id, const wxDateTime& date)
    : date_(date.IsValid() ? date.GetDateOnly() : wxDateTime::Today()) {
  // Wide enough for a whole day and the drop-down button from the start: a
  // box laid out at no width gives its text field a negative one.
  Create(parent, id, TextOf(date_), wxDefaultPosition,
         wxSize(parent->GetTextExtent("0000-00-00").x + parent->FromDIP(56), -1));
  SetPopupControl(new CDateBoxCalendar(*this));
  Bind(wxEVT_TEXT, &CDateBox::OnTextChanged, this);
  // While the calendar is down, Esc closes it and nothing else: the dialog
  // around would take the key first and close with all the user entered.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (IsPopupShown() && event.GetKeyCode() == WXK_ESCAPE)
      Dismiss();
    else
      event.Skip();
  });
  GetTextCtrl()->Bind(wxEVT_KILL_FOCUS, &CDateBox::OnLeave, this);
}

void CDateBox::SetDate(const wxDateTime& date) {
  if (!date.IsValid()) return;
  date_ = date.GetDateOnly();
  ChangeValue(TextOf(date_));
}

void CDateBox::SetDateRange(const wxDateTime& first, const wxDateTime& last) {
  first_ = first.IsValid() ? first.GetDateOnly() : wxDateTime();
  last_ = last.IsValid() ? last.GetDateOnly() : wxDateTime();
}

bool CDateBox::GetDateRange(wxDateTime* first, wxDateTime* last) const {
  if (first) *first = first_;
  if (last) *last = last_;
  return first_.IsValid() || last_.IsValid();
}

bool CDateBox::IsInRange(const wxDateTime& date) const {
  const wxDateTime day = date.GetDateOnly();
  return (!first_.IsValid() || day >= first_) && (!last_.IsValid() || day <= last_);
}

wxString CDateBox::TextOf(const wxDateTime& date) {
  return wxString::FromUTF8(
      ControlRules::FormatDay({date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay()}));
}

void CDateBox::Choose(const wxDateTime& date) {
  if (!date.IsValid() || !IsInRange(date)) return;
  date_ = date.GetDateOnly();
  if (GetValue() != TextOf(date_)) ChangeValue(TextOf(date_));
}

void CDateBox::OnTextChanged(wxCommandEvent& event) {
  event.Skip();
  const auto day = ControlRules::ParseDay(GetValue().utf8_string());
  if (!day) return;
  const wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day->day), static_cast<wxDateTime::Month>(day->month - 1),
                        day->year);
  // While the user types, the text stays as typed ("2027-1-5"); leaving
  // the box writes it in full.
  if (IsInRange(date)) date_ = date;
}

void CDateBox::OnLeave(wxFocusEvent& event) {
  event.Skip();
  if (GetValue() == TextOf(date_)) return;
  // A day that is not whole, not real or out of range gives way to the
  // last good one; a bell says the typing was not taken.
  const auto day = ControlRules::ParseDay(GetValue().utf8_string());
  if (!day || ControlRules::FormatDay(*day) != TextOf(date_).utf8_string()) wxBell();
  ChangeValue(TextOf(date_));
}
