#pragma once
// CYearComBoBox: a year box of the search form. Its list holds years in the
// order they were added, each item carrying its year; the edit part takes at
// most four digits.

#include <wx/combobox.h>

namespace Perioscan {

class CYearComBoBox : public wxComboBox {
public:
    CYearComBoBox(wxWindow* parent, wxWindowID id = wxID_ANY);

    // One item per year from `from` to `to`, ascending or descending as the
    // two lie; -1 stands for the current year.
    void FillRange(int from, int to);
    // The selected item's year; without a selection the number typed, -1
    // when other characters follow it, 0 for an empty box.
    int GetYear() const;
    // -1 writes the current year; a year of the list selects its item; any
    // other year is written into the box.
    void SetYear(int year);

    // Whether a typed character goes into an edit holding `length`
    // characters of which `selected` are selected.
    static bool AcceptsChar(int key, long length, long selected);

private:
    void OnChar(wxKeyEvent& event);
};

} // namespace Perioscan
