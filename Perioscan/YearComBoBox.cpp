/*
 * An editable year box that takes up to four typed digits and can offer a list of years. Each list
 * item carries its year as client data, which GetYear and SetYear use in place of the item's text;
 * typed text is parsed only when no item is selected. As an argument, -1 stands for the current
 * year, while from GetYear it means unreadable text and 0 an empty box.
 */
#include "Perioscan/YearComBoBox.h"

#include "Perioscan/TermList.h"

#include <charconv>
#include <cstdint>

namespace Perioscan {

namespace {

wxString YearText(int year)
{
    return wxString::Format("%4d", year);
}

} // namespace

CYearComBoBox::CYearComBoBox(wxWindow* parent, wxWindowID id)
    : wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN)
{
    Bind(wxEVT_CHAR, &CYearComBoBox::OnChar, this);
}

bool CYearComBoBox::AcceptsChar(int key, long length, long selected)
{
    if (key == WXK_BACK)
        return true;
    // A fourth digit is accepted at length 3; at length 4 a digit must replace a selection.
    if (key >= '0' && key <= '9')
        return length <= 3 || selected > 0;
    return false;
}

void CYearComBoBox::OnChar(wxKeyEvent& event)
{
    // Keys that type nothing (arrows, Home, Delete) move and edit as usual.
    const bool typesCharacter = event.GetUnicodeKey() != WXK_NONE || event.GetKeyCode() == WXK_BACK;
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    // Skipping passes the key on to the control; a key not skipped is swallowed.
    if (!typesCharacter || AcceptsChar(event.GetKeyCode(), static_cast<long>(GetValue().length()), to - from))
        event.Skip();
}

void CYearComBoBox::FillRange(int from, int to)
{
    if (from == -1)
        from = CurrentYear();
    if (to == -1)
        to = CurrentYear();
    // Counts either way: 1991 to 1989 lists the latest year first. The end is tested after
    // appending, so equal years give one item.
    const int step = from <= to ? 1 : -1;
    for (int year = from;; year += step) {
        Append(wxString::Format("%d", year), reinterpret_cast<void*>(static_cast<std::intptr_t>(year)));
        if (year == to)
            break;
    }
}

int CYearComBoBox::GetYear() const
{
    if (const int selected = GetSelection(); selected != wxNOT_FOUND)
        return static_cast<int>(reinterpret_cast<std::intptr_t>(GetClientData(static_cast<unsigned>(selected))));
    const std::string text = GetValue().utf8_string();
    if (text.empty())
        return 0;
    // Years written back into the box are padded to four places.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return -1;
    int year = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + first, end, year);
    // Parsing must use up the whole text: "19a" stops at the "a" and gives -1.
    if (error != std::errc() || stop != end)
        return -1;
    return year;
}

void CYearComBoBox::SetYear(int year)
{
    if (year == -1) {
        SetValue(YearText(CurrentYear()));
        return;
    }
    for (unsigned item = 0; item < GetCount(); ++item)
        if (reinterpret_cast<std::intptr_t>(GetClientData(item)) == year) {
            SetSelection(static_cast<int>(item));
            return;
        }
    // A year not in the list is still shown, as text.
    SetValue(YearText(year));
}

} // namespace Perioscan
