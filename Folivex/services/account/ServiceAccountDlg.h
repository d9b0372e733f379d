#pragma once
// CServiceAccountDlg ("服务账户"): the user enters the account of the online
// service. OK keeps it through CServiceAccount (a failed write is told and
// the account still serves this run). It is CServiceAccount's prompt once
// RegisterServiceAccountDlg has run.

#include <optional>

#include <wx/dialog.h>

#include "Folivex/services/account/ServiceAccount.h"

class wxCheckBox;
class wxTextCtrl;

class CServiceAccountDlg : public wxDialog {
 public:
  static constexpr int kUserIdId = 1001;
  static constexpr int kPasswordId = 1002;
  static constexpr int kRememberId = 1003;
  static constexpr int kRefusedTextId = 1004;

  // `refused`: the service has just turned the proposal down.
  CServiceAccountDlg(wxWindow* parent, const ServiceAccountValue& proposal, bool refused);

  // What the user confirmed; set once OK was pressed.
  const std::optional<ServiceAccountValue>& GetAccount() const { return account_; }

  // The prompt of CServiceAccount.
  static std::optional<ServiceAccountValue> Ask(wxWindow* parent, const ServiceAccountValue& proposal, bool refused);

 private:
  void OnOK(wxCommandEvent& event);

  wxTextCtrl* userId_ = nullptr;
  wxTextCtrl* password_ = nullptr;
  wxCheckBox* remember_ = nullptr;
  std::optional<ServiceAccountValue> account_;
};

// Makes CServiceAccountDlg the prompt of the process's service account.
void RegisterServiceAccountDlg();
