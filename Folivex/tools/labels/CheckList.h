#pragma once
// CCheckList: the class-label list, one line per label with a three-state
// check box in front (clear, checked, partly checked) and the label's name,
// several lines selectable, a name given anew in place (Insert, F2 through
// the dialog). It shows and edits the items it is given and knows nothing
// of the database: a finished edit goes to the owner through `onEdited`.
//
// A click within the box's 15 pixels toggles checked and clear; a double
// click on a line makes a clear item checked and any other clear.

#include "Folivex/tools/labels/ClassLabelEditor.h"

#include <wx/textctrl.h>
#include <wx/vlbox.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CEditInList;

class CCheckList : public wxVListBox {
 public:
  // Clicks this close to the left edge hit the check box.
  static constexpr int kBoxWidth = 15;

  CCheckList(wxWindow* parent, wxWindowID id, std::vector<LabelItem>& items);
  ~CCheckList() override;

  // Appends an item with check state 0 and no label id.
  void AddItem(const std::string& text);
  int GetCheck(int index) const;
  void SetCheck(int index, int state);
  // Call after the items changed under the list.
  void Reload();
  // The item with the caret (the current one), or wxNOT_FOUND.
  int GetCurrentItem() const;
  void SetCurrentItem(int index) { DoSetCurrent(index); }

  // Opens the edit over the current item; nothing when there is none.
  void BeginEdit();
  // Closes the edit, committing the typed name when `commit` is set and
  // the owner accepts it.
  void EndEdit(bool commit);
  bool IsEditing() const { return editor_ != nullptr; }
  CEditInList* GetEditor() const { return editor_; }
  // Set by the dialog while it is being cancelled: an empty name is not
  // asked about then.
  void SetClosing(bool closing) { closing_ = closing; }
  bool IsClosing() const { return closing_; }
  // A refusal of a typed name is being shown.
  bool IsAsking() const { return asking_; }

  // The owner's check of a typed name (a refusal text or nullopt).
  std::function<std::optional<std::string>(int index, const std::string& text)> checkName;
  // The owner takes an accepted, changed name (it updates the item); a
  // failure it throws leaves the item as it was.
  std::function<void(int index, const std::string& text)> onEdited;
  // Check states changed by the mouse.
  std::function<void(int index)> onToggle;

 private:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;
  void OnLeftDown(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OpenEditor(int index, const wxString& text);

  std::vector<LabelItem>& items_;
  CEditInList* editor_ = nullptr;
  // The list's size when the edit opened.
  wxSize editedSize_;
  int editing_ = -1;
  bool closing_ = false;
  bool asking_ = false;
};

// The edit laid over the item being renamed: Enter commits, Esc discards,
// leaving it commits a name that is not blank and asks for one otherwise.
class CEditInList : public wxTextCtrl {
 public:
  CEditInList(CCheckList* list, const wxRect& rect, const wxString& text);

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);

  CCheckList* list_;
};
