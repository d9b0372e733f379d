#pragma once
// CNetSaveDlg: "IE网摘保存", where the user confirms a web clip before it is
// stored: its title and the library folder that receives it, which "选择(&S)"
// changes through the data engine's folder chooser.
//
//   CNetSaveDlg dlg(owner);
//   dlg.m_title = page.Title();
//   dlg.m_folder = folder;
//   if (dlg.ShowModal() == wxID_OK) Store(dlg.m_title, dlg.m_folder);

#include "Platform/ComPtr.h"

#include <string>

#include <wx/dialog.h>

struct ILIFolder;
class wxTextCtrl;

class CNetSaveDlg : public wxDialog {
 public:
  enum { IDD = 9001, IDC_TITLE = 9000, IDC_FOLDER_LABEL = 15026, IDC_FOLDER = 15017, IDC_SELECT_FOLDER = 15040 };

  explicit CNetSaveDlg(wxWindow* parent);
  ~CNetSaveDlg() override;

  int ShowModal() override;

  std::string m_title;
  std::string m_folderText;
  CComPtr<ILIFolder> m_folder;

 private:
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  void OnBnClickedSelectFolder();

  wxTextCtrl* title_ = nullptr;
  wxTextCtrl* folder_ = nullptr;
};
