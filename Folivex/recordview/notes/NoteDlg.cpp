#include "Folivex/recordview/notes/NoteDlg.h"

#include <wx/sizer.h>

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/notes/NoteWnd.h"
#include "Folivex/ui/MessageBox.h"

CNoteDlg::CNoteDlg(wxWindow* parent, std::unique_ptr<INoteEditorLink> link)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("笔记"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      messages_(this, WindowNumbers::NoteDlg, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetClientSize(ConvertDialogToPixels(wxSize(247, 183)));
  noteWnd_ = new CNoteWnd(this, kNoteWndId, true, std::move(link));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(noteWnd_, 1, wxEXPAND);
  SetSizer(sizer);
  Bind(wxEVT_CLOSE_WINDOW, &CNoteDlg::OnClose, this);
}

bool CNoteDlg::Show(bool show) {
  const bool changed = wxDialog::Show(show);
  if (show) noteWnd_->OnRecordChanged(recordId_);
  return changed;
}

LRESULT CNoteDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != LibraryMessages::WM_RECORD_CHANGED) return 0;
  recordId_ = static_cast<std::int32_t>(static_cast<std::intptr_t>(wParam));
  if (IsShown()) noteWnd_->OnRecordChanged(recordId_);
  return 1;
}

void CNoteDlg::OnClose(wxCloseEvent& event) {
  if (noteWnd_->IsModified() &&
      ShowMessageBox({}, "笔记内容已经改变，是否保存？", {}, this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES)
    noteWnd_->SaveNote();
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), RecordViewMessages::WM_ENABLE_NOTE, 1);
  if (event.CanVeto()) {
    event.Veto();
    Hide();
    return;
  }
  event.Skip();
}
