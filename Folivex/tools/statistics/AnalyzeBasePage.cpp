/*
 * Builds a check box and two radio groups from three stored numbers, and reads them back into the
 * same fields in TakeControls. The getters return the fields, so a change made by the user shows
 * there only after TakeControls has run. The controls are children of the page, which destroys
 * them with itself.
 */
#include "Folivex/tools/statistics/AnalyzeBasePage.h"
#include "SRC/WxText.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

CAnalyzeBasePage::CAnalyzeBasePage(wxWindow* parent, int includeChildFolders, int order, int displayChoice)
    : CGenSetupPageDlg(parent, 452), include_(includeChildFolders), order_(order), display_(displayChoice) {
  new wxStaticText(this, wxID_ANY, Text("分析目录："), wxPoint(16, 16));
  includeBox_ = new wxCheckBox(this, kIncludeId, Text("包含子目录"), wxPoint(100, 14));
  new wxStaticBox(this, wxID_ANY, Text("排列顺序"), wxPoint(10, 48), wxSize(430, 60));
  const char* orders[] = {"按文献数目降序", "按音序"};
  for (int i = 0; i < 2; ++i)
    orderButtons_[i] = new wxRadioButton(this, kOrderIds[i], Text(orders[i]), wxPoint(24 + 180 * i, 74),
                                         wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
  new wxStaticBox(this, wxID_ANY, Text("每项显示结果数"), wxPoint(10, 120), wxSize(430, 60));
  const char* displays[] = {"20", "50", "100", "不限(可能影响速度)"};
  // wxRB_GROUP on the first button starts a new group; without it these four would join the order
  // buttons, and picking a number would clear the order.
  for (int i = 0; i < 4; ++i)
    displayButtons_[i] = new wxRadioButton(this, kDisplayIds[i], Text(displays[i]), wxPoint(24 + 80 * i, 146),
                                           wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
  // Created right after the four and without wxRB_GROUP, so it belongs to their group.
  noDisplayButton_ = new wxRadioButton(this, wxID_ANY, wxEmptyString, wxPoint(0, 0));
  noDisplayButton_->Hide();

  includeBox_->SetValue(include_ != 0);
  orderButtons_[order_ == 1 ? 1 : 0]->SetValue(true);
  if (display_ >= 0 && display_ <= 3)
    displayButtons_[display_]->SetValue(true);
  else
    noDisplayButton_->SetValue(true);
}

void CAnalyzeBasePage::TakeControls() {
  include_ = includeBox_->GetValue() ? 1 : 0;
  order_ = orderButtons_[1]->GetValue() ? 1 : 0;
  // While the hidden button is selected none of the four matches, so a stored number such as 7 is
  // kept.
  for (int i = 0; i < 4; ++i)
    if (displayButtons_[i]->GetValue()) display_ = i;
}
