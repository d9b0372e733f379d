#pragma once
// CSearchRepeatSetupDlg: "自动除重设置", the rules of the automatic duplicate
// removal. The opener sets the five flags, runs the dialog and reads them
// back whatever closed it: "保存" stores them (Config.xml is written only
// when something changed), "取消" leaves them as they came. Enter does
// nothing, so a stray key neither saves nor closes.

#include "Folivex/tools/duplicates/RepeatRemoval.h"

#include <wx/dialog.h>

struct tagSearchRepeat;
class wxCheckBox;
class wxRadioButton;

class CSearchRepeatSetupDlg : public wxDialog {
 public:
  static constexpr int kLatestId = 1030;
  static constexpr int kOldestId = 1031;
  static constexpr int kFullTextId = 1037;
  static constexpr int kNoteId = 1036;
  static constexpr int kPictureId = 1033;
  static constexpr int kRecycleId = 1029;
  static constexpr int kSaveId = 1039;

  explicit CSearchRepeatSetupDlg(wxWindow* parent);

  void SetFlags(const RemovalFlags& flags);
  const RemovalFlags& GetFlags() const { return flags_; }

 private:
  void OnSave();

  RemovalFlags flags_;
  wxRadioButton* latest_;
  wxRadioButton* oldest_;
  wxCheckBox* fullText_;
  wxCheckBox* note_;
  wxCheckBox* picture_;
  wxCheckBox* recycle_;
};

// The removal flags of the stored settings, and the settings with them.
RemovalFlags ToRemovalFlags(const tagSearchRepeat& settings);
void ApplyRemovalFlags(const RemovalFlags& flags, tagSearchRepeat& settings);
