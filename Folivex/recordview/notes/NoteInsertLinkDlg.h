#pragma once
// CNoteInsertLinkDlg: "在笔记中插入链接", the shown text and the link target
// of a link inserted into a note. OK refuses an empty target ("请输入链接目标")
// and stays open; an empty shown text becomes the target.

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

class CNoteInsertLinkDlg : public wxDialog {
 public:
  static constexpr int kShownTextId = 1158;
  static constexpr int kTargetId = 204;

  CNoteInsertLinkDlg(wxWindow* parent, const std::string& shownText);

  std::string GetShownText() const { return text_; }
  std::string GetTarget() const { return target_; }

 private:
  void OnOk(wxCommandEvent& event);

  wxTextCtrl* textBox_ = nullptr;
  wxTextCtrl* targetBox_ = nullptr;
  std::string text_;
  std::string target_;
};
