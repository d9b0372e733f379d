#pragma once
// What a font box offers and which entry it starts on. Settings written on
// another system name faces this one may lack ("宋体"): such a box starts on
// the face the system itself takes for Chinese text, never on whichever
// face sorts first.

#include <wx/arrstr.h>
#include <wx/string.h>

class wxComboBox;

// The outline font families of the system, each once, sorted.
wxArrayString SystemFontFaces();

// The first of the system's faces for Chinese text, in the system's order
// of preference, that `faces` lists (as `faces` spells it); empty when
// none of them covers Chinese.
wxString ChineseDefaultFace(const wxArrayString& faces);

// Selects `wanted` (ignoring case), else the Chinese default, else the
// first entry; an empty box stays empty.
void SelectFontFace(wxComboBox* box, const wxString& wanted);

// Widens the box so that its longest entry shows whole beside the button.
void FitComboToEntries(wxComboBox* box);
