/*
 * Runs the modal dialog in which a web clip's title is edited and its target folder chosen. The
 * caller fills m_title and m_folder first; ShowModal derives the folder's path text, copies both
 * texts into the controls and opens the dialog. The two transfer methods carry text between
 * members and controls, while m_folder itself changes only through the select button. The edited
 * values are meant to be read after wxID_OK.
 */
#include "FolIE/NetSaveDlg.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CNetSaveDlg::CNetSaveDlg(wxWindow* parent)
    : wxDialog(parent, IDD, wxString::FromUTF8("IE网摘保存"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  SetName("NetSaveDlg");
  auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("标题(&T)：")), 0, wxALIGN_CENTER_VERTICAL);
  title_ = new wxTextCtrl(this, IDC_TITLE, wxEmptyString, wxDefaultPosition, wxSize(380, -1), wxTE_NOHIDESEL);
  grid->Add(title_, 1, wxEXPAND);
  // Fills the third cell of the title row; without it the folder label would land there and shift
  // the whole second row.
  grid->AddSpacer(0);
  grid->Add(new wxStaticText(this, IDC_FOLDER_LABEL, wxString::FromUTF8("文件夹(&L)：")), 0, wxALIGN_CENTER_VERTICAL);
  // Read-only, because typed text would no longer match m_folder, which is what the caller gets.
  folder_ = new wxTextCtrl(this, IDC_FOLDER, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  grid->Add(folder_, 1, wxEXPAND);
  auto* select = new wxButton(this, IDC_SELECT_FOLDER, wxString::FromUTF8("选择(&S)"));
  grid->Add(select);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* save = new wxButton(this, wxID_OK, wxString::FromUTF8("保存(&O)"));
  save->SetDefault();
  buttons->AddStretchSpacer();
  buttons->Add(save, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("关闭(&X)")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  select->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedSelectFolder(); });
  title_->SetFocus();
}

CNetSaveDlg::~CNetSaveDlg() = default;

// Asks the folder for its path here because callers set m_folder after construction. With no
// folder, or when GetPath fails, m_folderText keeps what it held.
int CNetSaveDlg::ShowModal() {
  if (m_folder) {
    std::string path;
    if (SUCCEEDED(m_folder->GetPath(&path))) m_folderText = path;
  }
  TransferDataToWindow();
  CentreOnParent();
  return wxDialog::ShowModal();
}

bool CNetSaveDlg::TransferDataToWindow() {
  title_->ChangeValue(wxString::FromUTF8(m_title));
  folder_->ChangeValue(wxString::FromUTF8(m_folderText));
  return true;
}

// wxWidgets calls this when the OK button is pressed, before the dialog ends, so m_title is
// current once ShowModal returns wxID_OK.
bool CNetSaveDlg::TransferDataFromWindow() {
  m_title = title_->GetValue().utf8_string();
  m_folderText = folder_->GetValue().utf8_string();
  return true;
}

void CNetSaveDlg::OnBnClickedSelectFolder() {
  // What the user typed so far survives the choice.
  TransferDataFromWindow();
  CatchAtSite(CATCH_SITE(this), [&] {
    if (!m_folder) ThrowIfFailed(E_POINTER, "no folder", "NetSaveDlg");
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
    {
      // The inner scope releases the database reference before the chooser opens.
      CComPtr<IUserTable> database;
      ThrowIfFailed(m_folder->GetDatabase(&database), ILIFolder::kIID);
      ThrowIfFailed(chooser->SetDatabase(database.Get()), IFolderChooser::kIID);
    }
    ThrowIfFailed(chooser->SetSelectedFolder(m_folder.Get()), IFolderChooser::kIID);
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> chosen;
    if (chooser->GetSelectedFolder(&chosen) != S_OK || !chosen) return;
    std::string path;
    ThrowIfFailed(chosen->GetPath(&path), ILIFolder::kIID);
    // Reached only after the path was read, so a cancelled choice or a failed call leaves the
    // earlier folder and its text together.
    m_folder = chosen;
    m_folderText = path;
    TransferDataToWindow();
  });
}
