#include "Folivex/recordview/notes/NoteDlg.h"

#include <wx/sizer.h>

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/notes/NoteWnd.h"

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
  if (message == WM_CAN_LEAVE_RECORD) return !IsShown() || noteWnd_->CanLeaveNote(wParam) ? 1 : 0;
  if (message != LibraryMessages::WM_RECORD_CHANGED) return 0;
  const auto id = static_cast<std::int32_t>(static_cast<std::intptr_t>(wParam));
  // A changed note the user kept (取消) stays with its own record, and so
  // does the id the dialog shows next.
  if (!IsShown() || noteWnd_->OnRecordChanged(id)) recordId_ = id;
  return 1;
}

void CNoteDlg::OnClose(wxCloseEvent& event) {
  // 取消, or a save that did not store, keeps the dialog with the note.
  if (!noteWnd_->CanLeaveNote(event.CanVeto() ? kLeaveEditing : kLeaveClosingForced) && event.CanVeto()) {
    event.Veto();
    return;
  }
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), RecordViewMessages::WM_ENABLE_NOTE, 1);
  if (event.CanVeto()) {
    event.Veto();
    Hide();
    return;
  }
  event.Skip();
}
