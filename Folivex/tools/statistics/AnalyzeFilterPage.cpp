/*
 * Builds the filter word page and handles its buttons. The list box is the only store of the
 * words: adding and removing change it directly, and GetWords reads it back for the add dialog,
 * for searching and for callers. The check box works differently, as its state reaches use_ only
 * through TakeControls.
 */
#include "Folivex/tools/statistics/AnalyzeFilterPage.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/tools/statistics/NewFilterDlg.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Folivex/ui/controls/Label.h"

CAnalyzeFilterPage::CAnalyzeFilterPage(wxWindow* parent, int useFilter) : CGenSetupPageDlg(parent, 453), use_(useFilter) {
  auto* add = new wxButton(this, kAddId, Text("添加"), wxPoint(10, 10), wxSize(70, 26));
  auto* remove = new wxButton(this, kRemoveId, Text("移除"), wxPoint(86, 10), wxSize(70, 26));
  // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and Enter would not start
  // the search bound below.
  findText_ = new wxTextCtrl(this, kFindTextId, wxEmptyString, wxPoint(170, 10), wxSize(170, 26),
                             wxTE_PROCESS_ENTER);
  auto* find = new wxButton(this, kFindId, Text("查找"), wxPoint(346, 10), wxSize(70, 26));
  list_ = new wxListBox(this, kListId, wxPoint(10, 44), wxSize(406, 220));
  useBox_ = new wxCheckBox(this, kUseId, Text("使用过滤词设置"), wxPoint(10, 272));
  hint_ = new CLabel(this, kHintId, Text("提示：使用该设置后列表中的过滤词将不再作为分析对象"), wxPoint(10, 298),
                     wxSize(406, 20));
  hint_->SetBkColor(ControlRules::Rgb(255, 255, 255)).SetTextColor(ControlRules::Rgb(1, 47, 228));
  useBox_->SetValue(use_ != 0);
  add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
  remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); });
  find->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFind(); });
  findText_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnFind(); });
}

// Appends without looking for duplicates.
void CAnalyzeFilterPage::AppendWord(const std::string& word) { list_->Append(wxString::FromUTF8(word)); }

std::vector<std::string> CAnalyzeFilterPage::GetWords() const {
  std::vector<std::string> words;
  for (unsigned i = 0; i < list_->GetCount(); ++i) words.emplace_back(list_->GetString(i).utf8_str());
  return words;
}

// Stores 1 or 0 whatever the constructor was given: a flag of 2 checks the box and comes back as
// 1.
void CAnalyzeFilterPage::TakeControls() { use_ = useBox_->GetValue() ? 1 : 0; }

void CAnalyzeFilterPage::OnAdd() {
  CNewFilterDlg dialog(this, GetWords());
  if (dialog.ShowModal() == wxID_OK) AppendWord(dialog.GetWord());
}

void CAnalyzeFilterPage::OnRemove() {
  const int selected = list_->GetSelection();
  // wxNOT_FOUND is -1 and would become a huge index in the unsigned cast below, so it has to be
  // caught first.
  if (selected == wxNOT_FOUND) {
    ShowMessageBox("", "请选择要移除的过滤词", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  list_->Delete(static_cast<unsigned>(selected));
}

void CAnalyzeFilterPage::OnFind() {
  const int found = Analyze::FindFilterWord(GetWords(), std::string(findText_->GetValue().utf8_str()));
  // A negative result means no match; the current selection then stays as it was.
  if (found < 0) {
    ShowMessageBox("", "列表中不存在该过滤词", "", this, kCaptionNotice, MB_OK);
    return;
  }
  list_->SetSelection(found);
}
