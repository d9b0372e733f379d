#pragma once
// CAttribPage: the one page ("属性") of a folder's attribute sheet. The
// caller fills its lines before the sheet is shown and reads the remark back
// after OK; the page itself touches no database. For the database's root
// item it also shows the database file with a button that shows the file
// in the file manager; for any other item that line goes and the remark box
// takes its room.

#include <string>

#include <wx/panel.h>

class wxButton;
class wxStaticText;
class wxTextCtrl;

class CAttribPage : public wxPanel {
 public:
  static constexpr int kNameId = 1180;
  static constexpr int kCreatedId = 1181;
  static constexpr int kModifiedId = 1182;
  static constexpr int kFoldersId = 1183;
  static constexpr int kRecordsId = 1184;
  static constexpr int kRemarkId = 1067;
  static constexpr int kRemarkLabelId = 1202;
  static constexpr int kTargetId = 1041;
  static constexpr int kTargetLabelId = 1201;
  static constexpr int kFindTargetId = 1200;
  // How far the remark moves up (and grows) when the target line goes.
  static constexpr int kTargetLineHeight = 30;

  explicit CAttribPage(wxWindow* parent);

  // Moves the members into the controls and lays the page out for a root
  // or another item.
  void InitDialog() override;
  // Takes the remark back from its box.
  bool TransferDataFromWindow() override;

  // Shows the target in the file manager.
  void OnFindTarget();

  std::string m_strName;
  std::string m_strCreated;
  std::string m_strModified;
  std::string m_strFolders;
  std::string m_strRecords;
  std::string m_strRemark;
  std::string m_strTarget;
  bool m_bRoot = false;

 private:
  void OnCharHook(wxKeyEvent& event);

  wxTextCtrl* remark_ = nullptr;
  wxTextCtrl* target_ = nullptr;
};
