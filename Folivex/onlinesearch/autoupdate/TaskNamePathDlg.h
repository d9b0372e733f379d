#pragma once
// CTaskNamePathDlg ("自动更新名称和导入目录"): the name of a new auto-update
// task and the folder its records go to, asked when the current search of
// a site's search page becomes a task. It refuses an empty folder, an empty
// name and a name a task of the same site has already.

#include <string>

#include <wx/dialog.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComPtr.h"

class wxTextCtrl;

class CTaskNamePathDlg : public wxDialog {
 public:
  enum ControlId { kPathId = 1041, kNameId = 1042, kChooseId = 1015 };
  // The folder chooser's options value for this dialog.
  static constexpr std::int32_t kChooserOptions = 8;

  explicit CTaskNamePathDlg(wxWindow* parent);

  // Set by the caller before ShowModal; read after OK.
  std::string m_strName;
  CComPtr<IUserTable> m_pDatabase;
  CComPtr<ILIFolder> m_pFolder;
  // 1 PubMed, 2 CNKI, 3 Wanfang.
  int m_nSite = -1;

  int ShowModal() override;
  void OnChooseFolder();
  // False when a warning kept the dialog open.
  bool OnOK();

 private:
  bool OnInitDialog();
  void ShowFolderPath();

  wxTextCtrl* path_;
  wxTextCtrl* name_;
};
