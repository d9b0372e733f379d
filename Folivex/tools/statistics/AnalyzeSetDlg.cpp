/*
 * Builds the settings dialog from the stored element and, on OK, carries the pages' state back.
 * The constructor fills both pages from one read of the file; SaveSettings copies their controls
 * into a StoredAnalyzeSettings, writes that to the file and passes the lower-cased form to the
 * registered tree. Both page pointers stay null when the constructor's load fails, and
 * SaveSettings tests them so that it then leaves the file alone.
 */
#include "Folivex/tools/statistics/AnalyzeSetDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "Folivex/tools/statistics/AnalyzeBasePage.h"
#include "Folivex/tools/statistics/AnalyzeFilterPage.h"
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/tools/statistics/AnalyzeView.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Folivex/ui/controls/XTabCtrl.h"

CAnalyzeSetDlg::CAnalyzeSetDlg(wxWindow* parent)
    : wxDialog(parent, 451, wxString::FromUTF8("文献分析设置"), wxDefaultPosition, wxSize(470, 470)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  tabs_ = new CXTabCtrl(this, kTabsId, wxDefaultPosition, wxSize(450, 380));
  sizer->Add(tabs_, 1, wxEXPAND | wxALL, 4);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消")));
  buttons->Realize();
  sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
  SetSizer(sizer);
  // The handler does not skip the event, so wxDialog's own handling of wxID_OK does not run after
  // it.
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });

  Analyze::AnalyzeSettingsFile file;
  if (file.Load(Analyze::AnalyzeSettingsFile::DefaultPath())) {
    const Analyze::StoredAnalyzeSettings stored = file.Read();
    basePage_ = new CAnalyzeBasePage(tabs_, stored.includeChildFolders ? 1 : 0, stored.pinyinOrder ? 1 : 0,
                                     stored.displayNumber);
    tabs_->AddTab(basePage_, wxString::FromUTF8("基本设置"), -1);
    filterPage_ = new CAnalyzeFilterPage(tabs_, stored.useFilter ? 1 : 0);
    for (const std::string& word : stored.words) filterPage_->AppendWord(word);
    tabs_->AddTab(filterPage_, wxString::FromUTF8("过滤词设置"), -1);
  }
  Layout();
  CentreOnParent();
}

void CAnalyzeSetDlg::OnOK() {
  // EndModal ends the modal loop without destroying the dialog, so SaveSettings can still read the
  // page controls.
  EndModal(wxID_OK);
  SaveSettings();
}

bool CAnalyzeSetDlg::SaveSettings() {
  if (!basePage_ || !filterPage_) return false;
  basePage_->TakeControls();
  filterPage_->TakeControls();
  // Loaded afresh, so the rest of the file goes back as it is on disk now; Write replaces just
  // this element's values and words.
  Analyze::AnalyzeSettingsFile file;
  if (!file.Load(Analyze::AnalyzeSettingsFile::DefaultPath())) return false;
  Analyze::StoredAnalyzeSettings stored;
  stored.includeChildFolders = basePage_->GetIncludeChildFolders() != 0;
  stored.pinyinOrder = basePage_->GetOrder() == 1;
  stored.displayNumber = basePage_->GetDisplayChoice();
  stored.useFilter = filterPage_->GetUseFilter() != 0;
  stored.words = filterPage_->GetWords();
  file.Write(stored);
  const bool saved = file.Save();
  if (!saved)
    ShowMessageBox("", "无法保存文献分析设置：" + file.GetPath().string(), "", GetParent(), kCaptionError,
                   MB_OK | MB_ICONERROR);
  // Reached after a failed save too: the tree then uses the new settings although the file lacks
  // them.
  if (CAnalyzeView* tree = CAnalyzeView::GetRegistered()) tree->ApplySettings(Analyze::ToAnalyzeSettings(stored));
  return saved;
}
