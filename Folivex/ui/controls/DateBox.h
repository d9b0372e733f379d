#pragma once
// CDateBox: a box for one day, written year first ("2026-12-14") as a
// Chinese user reads it, whatever the system's locale says (the toolkit's
// own picker takes the C library's short date, month first without a
// Chinese locale). The user types the day or picks it from the toolkit's
// calendar, which drops down from the box's button. A typed day counts as
// soon as it is whole and within the range; anything else leaves the last
// good day in force, and the box shows that day again when the user leaves
// it.
//
//   auto* deadline = new CDateBox(this, kDeadlineId);
//   deadline->SetDateRange(today + wxDateSpan::Day(), today + wxDateSpan::Days(7));
//   deadline->SetDate(today + wxDateSpan::Days(7));
//   ... deadline->GetDate() ...

#include <wx/combo.h>
#include <wx/datetime.h>

class CDateBox : public wxComboCtrl {
 public:
  CDateBox(wxWindow* parent, wxWindowID id, const wxDateTime& date = wxDateTime::Today());

  // The day in force, at midnight.
  wxDateTime GetDate() const { return date_; }
  // Shows `date` (its day; the time of day is dropped). An invalid date
  // changes nothing.
  void SetDate(const wxDateTime& date);

  // The days a user may choose, both ends included; an invalid end leaves
  // that side open.
  void SetDateRange(const wxDateTime& first, const wxDateTime& last);
  // The range's ends; false when neither is set.
  bool GetDateRange(wxDateTime* first, wxDateTime* last) const;

 private:
  // The text the box shows for `date`.
  static wxString TextOf(const wxDateTime& date);
  bool IsInRange(const wxDateTime& date) const;
  // A day picked in the calendar: taken when it is in the range,
  // otherwise the last good day stays.
  void Choose(const wxDateTime& date);
  void OnTextChanged(wxCommandEvent& event);
  void OnLeave(wxFocusEvent& event);

  wxDateTime date_;
  wxDateTime first_;
  wxDateTime last_;

  friend class CDateBoxCalendar;
};
