#pragma once
// CSetupProxyDlg, the page "代理设置": no proxy, the system's settings, or an
// own server with address and port, with optional authentication. Saving
// also hands the values to the shared settings, where downloads read them.

#include "Folivex/core/ConfigSections.h"
#include "Folivex/ui/SetupPage.h"

class CNumEdit;
class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CSetupProxyDlg : public CSetupPage {
 public:
  static constexpr int kNoProxyId = 1123;
  static constexpr int kSystemId = 1006;
  static constexpr int kOwnServerId = 1324;
  static constexpr int kAddressId = 1044;
  static constexpr int kPortId = 1041;
  static constexpr int kAuthenticationId = 1119;
  static constexpr int kUserNameId = 1043;
  static constexpr int kPasswordId = 1042;

  CSetupProxyDlg(wxWindow* parent, HWND notify);

  // Refused with the page's warning while an own server lacks its address
  // or port: nothing is stored then.
  SaveResult Save() override;

 private:
  void ReadControls();
  void FillControls();
  void ApplyRules();
  void OnText(wxCommandEvent& event);

  tagProxyInfo info_;
  bool ignoreTextChange_ = false;
  wxRadioButton* types_[3] = {};
  wxCheckBox* authentication_ = nullptr;
  wxTextCtrl* address_ = nullptr;
  CNumEdit* port_ = nullptr;
  wxTextCtrl* userName_ = nullptr;
  wxTextCtrl* password_ = nullptr;
  wxWindow* serverWindows_[4] = {};
  wxWindow* authWindows_[5] = {};
};
