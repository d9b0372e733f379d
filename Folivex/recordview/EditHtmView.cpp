/*
 * Connects the record editor's window to the rest of the program: messages sent to its window
 * number arrive in OnMessage, which passes records to the controller and commands to the editor
 * command object. The controller decides which record is current or waiting, and the show event
 * tells it when a waiting one is due. The command object and the control may be absent, and calls
 * that need them then do nothing or give a neutral answer.
 */
#include "Folivex/recordview/EditHtmView.h"

#include <wx/combobox.h>
#include <wx/menu.h>

#include "FolIO/ILIRecord.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/EditHtmController.h"
#include "Folivex/recordview/RecordViewMessages.h"
#include "Folivex/shell/CommandRouting.h"

CEditHtmView::CEditHtmView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::EditHtmView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetBackgroundColour(*wxWHITE);
  // Created before the show handler is bound, since that handler uses it unchecked.
  controller_ = std::make_unique<CEditHtmController>(control_, static_cast<IEditHtmViewHost&>(*this));
  displayFieldMenu_ = std::make_unique<wxMenu>();
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    // Skipped so that other handlers of the show event still run.
    event.Skip();
    if (event.IsShown()) controller_->OnShown();
  });
}

CEditHtmView::~CEditHtmView() = default;

ILIRecord* CEditHtmView::GetCurrentRecord() const { return controller_->GetCurrentRecord(); }

std::int32_t CEditHtmView::GetCurrentRecordId() const { return controller_->GetCurrentRecordId(); }

IHtmlEditorControl* CEditHtmView::GetControl() const { return control_; }

bool CEditHtmView::IsModified() const { return control_ && control_->IsModified(); }

void CEditHtmView::SetModified(bool modified) {
  if (control_) control_->SetModified(modified);
}

std::int32_t CEditHtmView::SaveNote(ILIRecord*, const std::string&, const std::string&) { return 0; }

void CEditHtmView::SetWordNotifyFlag(int flag) { controller_->SetWordNotifyFlag(flag); }

void CEditHtmView::OnSaveRecord() {}

void CEditHtmView::OnRefresh() {}

void CEditHtmView::OnFindReplace() {}

void CEditHtmView::SetEditorCommands(std::unique_ptr<IEditorCommands> commands) { commands_ = std::move(commands); }

const std::string& CEditHtmView::GetTypeGuid() const {
  // Static, because the caller gets a reference that must outlive the call.
  static const std::string none;
  return none;
}

bool CEditHtmView::IsDictionaryMode() const { return false; }
void CEditHtmView::SetDictionaryMode(bool) {}
bool CEditHtmView::IsWebTranslationMode() const { return false; }
void CEditHtmView::SetWebTranslationMode(bool) {}

void CEditHtmView::SetBoxes(wxComboBox* field, wxComboBox* fontSize, wxComboBox* fontName) {
  fieldBox_ = field;
  fontSizeBox_ = fontSize;
  fontNameBox_ = fontName;
}

bool CEditHtmView::PreTranslateKey(const wxKeyEvent&) { return false; }

// False also when no command object is set, so the sender learns that the command was not handled.
bool CEditHtmView::HandleCommand(int id) { return commands_ && commands_->OnCommand(id); }

// Has three answers: enabled, disabled, or 0 when there is no command object or it does not know
// the command.
LRESULT CEditHtmView::OnUpdateCommand(int id) {
  if (!commands_) return 0;
  const std::optional<EditorCommandState> state = commands_->GetCommandState(id);
  if (!state) return 0;
  return state->enabled ? kCommandEnabled : kCommandDisabled;
}

LRESULT CEditHtmView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace RecordViewMessages;
  switch (message) {
    case WM_LOAD_RECORD: {
      // wParam carries a bare IUnknown pointer; the query leaves the record null if the object is
      // not an ILIRecord.
      CComQIPtr<ILIRecord> record(reinterpret_cast<IUnknown*>(wParam));
      // The record waits only if the sender allows it with a nonzero lParam and the view is
      // hidden; otherwise it becomes current at once.
      controller_->LoadRecord(record, lParam != 0 && !IsShown());
      return 0;
    }
    case WM_CAN_LEAVE_RECORD:
      return 1;
    case WM_GET_SHOWN_RECORD_ID:
      return controller_->GetShownRecordId();
    case WM_COMMAND:
      return HandleCommand(static_cast<int>(wParam)) ? 1 : 0;
    case WM_UPDATE_COMMAND_UI:
      return OnUpdateCommand(static_cast<int>(wParam));
    default:
      return 0;
  }
}
