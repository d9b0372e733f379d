#pragma once
// CAnalyzeBasePage: the "基本设置" page of the statistics settings: child
// folders, the order of the values and how many each dimension shows.

#include "Folivex/ui/controls/GenSetupPageDlg.h"

class wxCheckBox;
class wxRadioButton;

class CAnalyzeBasePage : public CGenSetupPageDlg {
 public:
  static constexpr wxWindowID kIncludeId = 1218;
  static constexpr wxWindowID kOrderIds[2] = {1123, 1322};
  static constexpr wxWindowID kDisplayIds[4] = {1325, 1230, 1231, 1128};

  // The fields: include child folders (0/1), order (0 by count, 1 pinyin),
  // display choice (0-3; any other value selects no button).
  CAnalyzeBasePage(wxWindow* parent, int includeChildFolders, int order, int displayChoice);

  // Takes the controls' state into the fields.
  void TakeControls();
  int GetIncludeChildFolders() const { return include_; }
  int GetOrder() const { return order_; }
  int GetDisplayChoice() const { return display_; }

  wxCheckBox* GetIncludeBox() const { return includeBox_; }
  wxRadioButton* GetOrderButton(int index) const { return orderButtons_[index]; }
  wxRadioButton* GetDisplayButton(int index) const { return displayButtons_[index]; }

 private:
  int include_;
  int order_;
  int display_;
  wxCheckBox* includeBox_ = nullptr;
  wxRadioButton* orderButtons_[2] = {};
  wxRadioButton* displayButtons_[4] = {};
  // Holds the group's selection while a stored number matches no button.
  wxRadioButton* noDisplayButton_ = nullptr;
};
