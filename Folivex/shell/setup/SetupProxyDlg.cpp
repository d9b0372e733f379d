/*
 * Edits the proxy record in info_, which serves as the working copy between the configuration and
 * the controls. A click on a radio button or the authentication box runs ReadControls, ApplyRules
 * and NotifyChanged in that order, while typing only notifies. The port stays outside this cycle:
 * the constructor shows it and Save parses it. Save checks the values, stores them in the
 * configuration and then passes them to the shared settings.
 */
#include "Folivex/shell/setup/SetupProxyDlg.h"
#include "SRC/WxText.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "FolIO/ISharedSettings.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/SetupPageRules.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/controls/NumEdit.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "SRC/CatchSite.h"

CSetupProxyDlg::CSetupProxyDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, true) {
  GetOperateConfig().GetProxyInfo(info_);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const int typeIds[] = {kNoProxyId, kSystemId, kOwnServerId};
  const char* typeCaptions[] = {"不使用代理服务器", "使用系统的代理设置", "自己设置(填入代理服务器IP地址和端口)"};
  for (int i = 0; i < 3; ++i) {
    // wxRB_GROUP on the first button starts the group that makes the three exclude each other. The
    // index of a button is also the stored type.
    types_[i] = new wxRadioButton(this, typeIds[i], U(typeCaptions[i]), wxDefaultPosition, wxDefaultSize,
                                  i == 0 ? wxRB_GROUP : 0);
    sizer->Add(types_[i], 0, wxALL, 3);
    types_[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      // ApplyRules decides from info_, not from the controls, so the new state has to be read
      // first.
      ReadControls();
      ApplyRules();
      NotifyChanged();
    });
  }
  auto* serverBox = new wxStaticBox(this, 1145, U("代理服务器IP地址和端口设置"));
  auto* server = new wxStaticBoxSizer(serverBox, wxHORIZONTAL);
  auto* addressLabel = new wxStaticText(serverBox, 1146, U("地址："));
  address_ = new wxTextCtrl(serverBox, kAddressId, wxString(), wxDefaultPosition, wxSize(160, -1));
  auto* portLabel = new wxStaticText(serverBox, 1147, U("端口："));
  port_ = new CNumEdit(serverBox, kPortId, wxString(), wxDefaultPosition, wxSize(70, -1));
  for (wxWindow* w : std::initializer_list<wxWindow*>{addressLabel, address_, portLabel, port_})
    server->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  // The port box is not in this array; ApplyRules enables it separately.
  serverWindows_[0] = serverBox;
  serverWindows_[1] = addressLabel;
  serverWindows_[2] = address_;
  serverWindows_[3] = portLabel;
  sizer->Add(server, 0, wxEXPAND | wxALL, 3);

  authentication_ = new wxCheckBox(this, kAuthenticationId, U("需要认证(请填入网络管理员分配给您的用户名和口令)"));
  sizer->Add(authentication_, 0, wxALL, 3);
  auto* authBox = new wxStaticBox(this, 1148, wxString());
  auto* auth = new wxStaticBoxSizer(authBox, wxHORIZONTAL);
  auto* userLabel = new wxStaticText(authBox, 1149, U("用户名："));
  userName_ = new wxTextCtrl(authBox, kUserNameId, wxString(), wxDefaultPosition, wxSize(110, -1));
  auto* passwordLabel = new wxStaticText(authBox, 1150, U("口令："));
  password_ = new wxTextCtrl(authBox, kPasswordId, wxString(), wxDefaultPosition, wxSize(110, -1), wxTE_PASSWORD);
  for (wxWindow* w : std::initializer_list<wxWindow*>{userLabel, userName_, passwordLabel, password_})
    auth->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  authWindows_[0] = authBox;
  authWindows_[1] = userLabel;
  authWindows_[2] = userName_;
  authWindows_[3] = passwordLabel;
  authWindows_[4] = password_;
  sizer->Add(auth, 0, wxEXPAND | wxALL, 3);
  SetSizer(sizer);

  authentication_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    ReadControls();
    ApplyRules();
    NotifyChanged();
  });
  FillControls();
  ApplyRules();
  ignoreTextChange_ = true;
  port_->ChangeValue(wxString::Format("%d", info_.Port));
  ignoreTextChange_ = false;
  // Bound only after the boxes are filled, so showing the stored values does not count as a change
  // by the user.
  for (wxWindow* box : std::initializer_list<wxWindow*>{address_, port_, userName_, password_})
    box->Bind(wxEVT_TEXT, &CSetupProxyDlg::OnText, this);
}

void CSetupProxyDlg::ReadControls() {
  // If no button is on, Type keeps its previous value.
  for (int i = 0; i < 3; ++i)
    if (types_[i]->GetValue()) info_.Type = i;
  info_.Authentication = authentication_->GetValue();
  info_.IP = address_->GetValue().utf8_string();
  info_.UserName = userName_->GetValue().utf8_string();
  info_.Password = password_->GetValue().utf8_string();
}

void CSetupProxyDlg::FillControls() {
  // The clamp keeps the index inside the array: a stored type of 7 turns on the third button, and
  // the next ReadControls makes it 2.
  types_[std::clamp(info_.Type, 0, 2)]->SetValue(true);
  authentication_->SetValue(info_.Authentication);
  // ChangeValue, unlike SetValue, sends no text event, so a refill is not reported as typing.
  address_->ChangeValue(wxString::FromUTF8(info_.IP));
  userName_->ChangeValue(wxString::FromUTF8(info_.UserName));
  password_->ChangeValue(wxString::FromUTF8(info_.Password));
}

void CSetupProxyDlg::ApplyRules() {
  // Without a proxy there is nothing to log in to, so the tick is dropped. FillControls then
  // writes info_ back to the boxes; text typed since the last ReadControls would be lost here,
  // which is why both handlers read first.
  if (info_.Type == 0 && info_.Authentication) {
    info_.Authentication = false;
    FillControls();
  }
  const SetupPageRules::ProxyEnabling enabling = SetupPageRules::ProxyEnablingOf(info_.Type, info_.Authentication);
  for (wxWindow* w : serverWindows_) w->Enable(enabling.server);
  port_->Enable(enabling.server);
  authentication_->Enable(enabling.authenticationBox);
  for (wxWindow* w : authWindows_) w->Enable(enabling.authenticationFields);
}

void CSetupProxyDlg::OnText(wxCommandEvent&) {
  if (ignoreTextChange_) {
    ignoreTextChange_ = false;
    return;
  }
  NotifyChanged();
}

CSetupPage::SaveResult CSetupProxyDlg::Save() {
  // Typing does not update info_, so the latest texts are fetched before the check.
  ReadControls();
  int port = 0;
  if (const auto refusal = SetupPageRules::CheckProxy(info_.Type, info_.IP, port_->GetValue().utf8_string(), port)) {
    ShowMessageBox("", refusal->warning, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    // The focus ids in the rules are plain numbers, 1044 and 1041, and must stay equal to
    // kAddressId and kPortId.
    if (wxWindow* box = FindWindow(refusal->focusId)) box->SetFocus();
    return SaveResult::kRefused;
  }
  // Taken over only after the check passed; a refused port leaves the earlier value in info_.
  info_.Port = port;
  return CatchAtSite(
      CATCH_SITE(this),
      [&] {
        // The configuration comes first: if it cannot be written, the shared settings are not
        // touched. A failure in the steps below comes after the configuration has taken the new
        // values.
        if (!GetOperateConfig().SetProxyInfo(info_)) return SaveResult::kNotWritten;
        CComPtr<ISharedSettings> shared;
        ThrowIfFailed(CreateInstance(CLSID_SharedSettings, &shared), ISharedSettings::kIID);
        ThrowIfFailed(static_cast<HRESULT>(SetupPageRules::WriteSharedProxySettings(*shared, info_)),
                      ISharedProxySettings::kIID);
        return SaveResult::kStored;
      },
      SaveResult::kRefused);
}
