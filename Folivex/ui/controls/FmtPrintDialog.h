#pragma once
// CFmtPrintDialog "打印": which records to print (the selected ones or the
// whole list) and in which format. DoModal gives 1195 (preview), 1196
// (print) or wxID_CANCEL; then Range() and FormatId() hold the choice.

#include <wx/dialog.h>

#include "FolIO/ICitManager.h"

class wxChoice;

class CFmtPrintDialog : public wxDialog {
 public:
  static constexpr int kRangeId = 1198;
  static constexpr int kFormatId = 1091;
  static constexpr int kOtherId = 1197;
  static constexpr int kPreviewId = 1195;
  static constexpr int kPrintId = 1196;

  explicit CFmtPrintDialog(wxWindow* owner);

  // Set before DoModal; held, not released.
  void SetCitManager(ICitManager* manager) { manager_ = manager; }
  // Throws what the manager throws while the lists are filled.
  int DoModal();
  int Range() const { return range_; }
  const GUID& FormatId() const { return formatId_; }

  void OnOtherFormat();

 private:
  void End(int result);

  ICitManager* manager_ = nullptr;
  wxChoice* range_ctrl_ = nullptr;
  wxChoice* format_ = nullptr;
  int range_ = 0;
  GUID formatId_ = kConciseFormatId;
};
