#pragma once
// What the two password dialogs share: their password fields and the store
// of the password on the current database.

#include <string>

class wxFlexGridSizer;
class wxSizer;
class wxTextCtrl;
class wxWindow;

namespace DatabasePassword {

// A labelled password field in the grid. Enter in it presses the default
// button, unless `enterMovesFocus`: then MoveFocusOnEnter says where Enter
// takes the focus.
wxTextCtrl* AddField(wxWindow* dialog, wxFlexGridSizer* grid, int id, const char* label, bool enterMovesFocus);
void MoveFocusOnEnter(wxTextCtrl* field, wxTextCtrl* next);
// The grid with the OK and Cancel buttons below it, set as the dialog's.
void FinishLayout(wxWindow* dialog, wxFlexGridSizer* grid);

// A warning captioned "提示"; then the field gets the focus with its text
// selected.
void Refuse(wxWindow* dialog, const char* text, wxTextCtrl* field);

// Whether `password` is the current database's (an empty one for a database
// without a password).
bool IsCurrentPassword(const std::string& password);
// Stores the password (kept as a salted hash by the engine); empty removes it.
void StoreCurrentPassword(const std::string& password);

} // namespace DatabasePassword
