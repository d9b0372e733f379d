#pragma once
// CSetupFontDlg, the page "字体显示": the fonts of the literature list
// ("LIST") and the record view ("CONTENT"). It shows one at a time; the
// other is parked in the settings window's font sets, which the window
// stores when it applies.

#include "Folivex/shell/setup/SetupFontSets.h"
#include "Folivex/ui/SetupPage.h"

class wxCheckBox;
class wxComboBox;
class wxStaticText;

class CSetupFontDlg : public CSetupPage {
 public:
  static constexpr int kKeyId = 1008;
  static constexpr int kFaceId = 1009;
  static constexpr int kSizeId = 1010;
  static constexpr int kBoldId = 1128;
  static constexpr int kItalicId = 1129;
  static constexpr int kUnderlineId = 1130;
  static constexpr int kDefaultsId = 1126;
  static constexpr int kPreviewId = 1127;

  CSetupFontDlg(wxWindow* parent, HWND notify, CSetupFontSets& sets);

  // The font the controls show, and which of the two it is.
  ShownFont ReadControls() const;
  int ShownPosition() const { return shown_; }

 private:
  void FillControls(const ShownFont& font);
  void Preview();
  void OnKeyChanged();

  CSetupFontSets& sets_;
  int shown_ = 1;
  wxComboBox* key_ = nullptr;
  wxComboBox* face_ = nullptr;
  wxComboBox* size_ = nullptr;
  wxCheckBox* flags_[3] = {};
  wxStaticText* preview_ = nullptr;
};
