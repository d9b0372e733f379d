/*
 * Edits settings that live in three places: shortcut files, the general record of the
 * configuration and a separate ini file. The constructor gathers them into the controls, taking
 * the shortcut boxes from the files that exist rather than from the record. Save writes the
 * shortcuts first, then the record and the ini value, and reports shortcut failures last.
 */
#include "Folivex/shell/setup/SetupNormalDlg.h"
#include "SRC/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/database/AppCommands.h"
#include "Folivex/shell/database/FileUtilities.h"
#include "Folivex/shell/setup/SetupPageRules.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/MessageWindow.h"
#include "Platform/PrivateProfile.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"

namespace {

// Parallel to boxes_[0] to boxes_[2]; the loops that read and write shortcuts rely on this order.
constexpr ShortcutPlace kPlaces[] = {ShortcutPlace::Autostart, ShortcutPlace::Desktop, ShortcutPlace::Applications};

std::filesystem::path PortalIni() { return Platform::SettingsPath("DawnLeaflet.ini"); }

ShortcutFolders Folders() {
  const wxString desktop = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop);
  return ShortcutFolders::FromEnvironment(desktop.utf8_string());
}

}  // namespace

CSetupNormalDlg::CSetupNormalDlg(wxWindow* parent, HWND notify)
    : CSetupPage(parent, notify, true),
      shortcuts_(Folders(), GetInstallLanguage(), Platform::GetExecutablePath()) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Each call appends its group to the page, so the order of the calls is the order on screen.
  auto group = [&](const char* caption) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, U(caption));
    sizer->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
    return box;
  };
  const int ids[] = {kStartWithSessionId, kDesktopId, kApplicationsId, kAutoDetectId};
  const char* captions[] = {"开机时运行本程序", "在桌面显示快捷图标", "在快速启动栏显示图标", "自动检测升级信息"};
  // The null entry stands for the third box, which shares the shortcut group; a call to group
  // there would add another frame.
  wxStaticBoxSizer* groups[] = {group("自启动"), group("快捷方式"), nullptr, group("智能升级检测")};
  groups[2] = groups[1];
  for (int i = 0; i < 4; ++i) {
    boxes_[i] = new wxCheckBox(groups[i]->GetStaticBox(), ids[i], U(captions[i]));
    groups[i]->Add(boxes_[i], 0, wxALL, 3);
    boxes_[i]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { NotifyChanged(); });
  }
  auto* check = new wxButton(groups[3]->GetStaticBox(), kCheckNowId, U("立即检查新版本"));
  groups[3]->Add(check, 0, wxALL, 3);
  check->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheckNow(); });

  auto* normal = group("常规设置");
  normal->Add(new wxStaticText(normal->GetStaticBox(), wxID_ANY, U("医学资讯门户窗口显示周期：")), 0, wxALL, 3);
  period_ = new wxChoice(normal->GetStaticBox(), kPeriodId);
  for (const char* text : {"每天显示", "隔3天显示", "隔7天显示"}) period_->Append(U(text));
  normal->Add(period_, 0, wxALL, 3);
  period_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { NotifyChanged(); });
  SetSizer(sizer);

  tagNormalInfo info;
  GetOperateConfig().GetNormalInfo(info);
  boxes_[3]->SetValue(info.AutoDetectUpdateInfo);
  // The file system decides what is ticked, so a shortcut deleted outside the program shows as off
  // whatever the record says.
  for (int i = 0; i < 3; ++i) boxes_[i]->SetValue(shortcuts_.Exists(kPlaces[i]));
  const int days = GetPrivateProfileInt("DawnLeafletWindow", "Frequency", 1, PortalIni());
  // A period of 5 days selects position 0, and the next Save then stores 1.
  period_->SetSelection(SetupPageRules::PeriodPosition(days));
}

CSetupPage::SaveResult CSetupNormalDlg::Save() {
  std::string unwritten;
  // One failure does not stop the loop: the paths that could not be written are collected for a
  // single message.
  for (int i = 0; i < 3; ++i) {
    if (!boxes_[i]->GetValue()) {
      shortcuts_.Remove(kPlaces[i]);
    } else if (!shortcuts_.Write(kPlaces[i])) {
      unwritten += "\n" + shortcuts_.PathOf(kPlaces[i]).string();
    }
  }
  const int days = SetupPageRules::PositionPeriod(period_->GetSelection());
  tagNormalInfo info;
  // The record is read first so that fields this page does not set keep their stored values.
  GetOperateConfig().GetNormalInfo(info);
  info.StartWithWindows = boxes_[0]->GetValue();
  info.DesktopShortcut = boxes_[1]->GetValue();
  info.QuickLaunchShortcut = boxes_[2]->GetValue();
  info.AutoDetectUpdateInfo = boxes_[3]->GetValue();
  info.TodayInfoPeriod = days;
  const bool written = GetOperateConfig().SetNormalInfo(info);
  WritePrivateProfileString("DawnLeafletWindow", "Frequency", std::to_string(days), PortalIni());
  // By now the record and the period have been written, so kRefused here does not mean that
  // nothing was stored.
  if (!unwritten.empty()) {
    ShowMessageBox("", "无法创建快捷方式，文件不能写入：" + unwritten, "", this, kCaptionError, MB_OK | MB_ICONERROR);
    return SaveResult::kRefused;
  }
  return written ? SaveResult::kStored : SaveResult::kNotWritten;
}

void CSetupNormalDlg::OnCheckNow() {
  // Without an application object or a top window the update check gets 0 as its window id.
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  OnCheckUpdate(main ? Platform::MessageWindow::FromWindow(main).Id() : 0);
}
