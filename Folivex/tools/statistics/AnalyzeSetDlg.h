#pragma once
// CAnalyzeSetDlg: "文献分析设置", the statistics settings in two tabs over
// SETUP/ANALYZE of "userconfig.xml". OK saves them and hands them to the
// statistics tree, which applies them at once; Cancel leaves the file as it
// was. A file that does not parse gives a dialog without pages, and OK then
// changes nothing.

#include <wx/dialog.h>

class CAnalyzeBasePage;
class CAnalyzeFilterPage;
class CXTabCtrl;

class CAnalyzeSetDlg : public wxDialog {
 public:
  static constexpr wxWindowID kTabsId = 1159;

  explicit CAnalyzeSetDlg(wxWindow* parent);

  // Takes the pages' state, saves it and applies it; a failed save is
  // reported. False when nothing was saved.
  bool SaveSettings();

  CAnalyzeBasePage* GetBasePage() const { return basePage_; }
  CAnalyzeFilterPage* GetFilterPage() const { return filterPage_; }
  CXTabCtrl* GetTabs() const { return tabs_; }

 private:
  void OnOK();

  CXTabCtrl* tabs_ = nullptr;
  CAnalyzeBasePage* basePage_ = nullptr;
  CAnalyzeFilterPage* filterPage_ = nullptr;
};
