#include "Folivex/shell/setup/SetupReadMarkDlg.h"

#include <wx/sizer.h>

#include "Folivex/shell/setup/TabPageReadMarkDlg.h"
#include "Folivex/shell/setup/TabPageReadTimeDlg.h"
#include "Folivex/ui/controls/XTabCtrl.h"

CSetupReadMarkDlg::CSetupReadMarkDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  tabs_ = new CXTabCtrl(this, kTabId);
  tags_ = new CTabPageReadMarkDlg(tabs_, notify);
  time_ = new CTabPageReadTimeDlg(tabs_, notify);
  tabs_->AddTab(tags_, wxString::FromUTF8("自定义标记"), -1);
  tabs_->AddTab(time_, wxString::FromUTF8("自定义阅读"), -1);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabs_, 1, wxEXPAND);
  SetSizer(sizer);
}

CSetupPage::SaveResult CSetupReadMarkDlg::Save() {
  const SaveResult tags = tags_->Save();
  const SaveResult time = time_->Save();
  return tags != SaveResult::kStored ? tags : time;
}
