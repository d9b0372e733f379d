#pragma once
// CCheckComboBox: a drop-down list whose items carry a check box and a
// number; the closed box shows the title and the checked texts. A click or
// Space in the open list toggles an item and tells the parent with a
// combo-box event; the list stays open.

#include <string>
#include <vector>

#include <wx/combo.h>

#include "Folivex/ui/controls/CheckComboModel.h"

class CCheckComboBox : public wxComboCtrl {
 public:
  CCheckComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, bool hasTitle = true);

  int AddString(const wxString& text);
  int GetCheck(int i) const { return model_.GetCheck(i); }
  int SetCheck(int i, int state);
  std::uint32_t GetItemValue(int i) const { return model_.GetItemValue(i); }
  void SetItemValue(int i, std::uint32_t value) { model_.SetItemValue(i, value); }
  void GetCheckedTexts(std::vector<std::string>& texts) const { model_.GetCheckedTexts(texts); }
  void SetCheckedTexts(const std::vector<std::string>& texts);
  void SetCheckedValues(const std::string& list, bool byIndex);
  // A click or Space on item i in the open list.
  void Toggle(int i);

  CCheckComboModel& Model() { return model_; }

 private:
  void Refill();

  CCheckComboModel model_;
  class Popup;
  Popup* popup_ = nullptr;
};
