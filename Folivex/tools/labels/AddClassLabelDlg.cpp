#include "Folivex/tools/labels/AddClassLabelDlg.h"

#include "Folivex/tools/labels/ClassLabelEditor.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CAddClassLabelDlg::CAddClassLabelDlg(wxWindow* parent, const CClassLabelEditor& labels)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("批量增加")), labels_(labels) {
  text_ = new wxTextCtrl(this, kNamesId, wxString(), wxDefaultPosition, wxSize(300, 200),
                         wxTE_MULTILINE | wxTE_DONTWRAP);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("输入名称（每行一个）：")), 0, wxALL, 10);
  top->Add(text_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnScreen();
  text_->SetFocus();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CAddClassLabelDlg::OnOK() {
  names_.clear();
  const std::string text = text_->GetValue().utf8_string();
  const auto refuse = [&](const std::string& message) {
    ShowMessageBox("", message, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    text_->SetFocus();
  };
  if (TrimLabelName(text).empty()) {
    refuse("请输入分类标签名称");
    return;
  }
  std::string refused;
  std::vector<std::string> names;
  if (!CatchAtSite(CATCH_SITE(this), [&] {
        names = labels_.ParseBatchNames(text, &refused);
        return true;
      }, false))
    return;
  if (!refused.empty()) {
    refuse("分类标签名称 \"" + refused + "\"已存在");
    return;
  }
  names_ = std::move(names);
  EndModal(wxID_OK);
}
