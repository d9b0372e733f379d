/*
 * Puts the record editor in a panel: it hosts the HTML control, feeds window messages, keys, menu
 * commands and page calls into CEditHtmController, and carries out for it what needs a window.
 * Commands from the accelerator, WM_COMMAND and the popup menu meet in HandleCommand, where the
 * optional commands_ object goes first and save, refresh and find follow. The way back runs
 * through the host methods, which show questions, run the reading timer, move the focus and fill
 * the field combo. Save and refresh commands wait while the control runs a script, so they do not
 * start inside another page call.
 */
#include "Folivex/recordview/editor/EditHtmView.h"
#include "SRC/WxText.h"

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include "FolIO/ILIRecord.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/attachments/AttachmentCopy.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

namespace {

// The page's text argument `index`, or empty.
std::string Argument(const Json::Value& arguments, Json::ArrayIndex index) {
  // A value that is not text counts as missing, so a number or boolean the page sends unquoted
  // gives an empty string.
  return arguments.isArray() && index < arguments.size() && arguments[index].isString() ? arguments[index].asString()
                                                                                          : std::string();
}

}  // namespace

// The order matters: the control must exist before the controller that gets its pointer, and both
// must be ready before ShowBlank starts the first navigation. No combo is set yet, so the
// SetBookmarks call made on the way does nothing.
CEditHtmView::CEditHtmView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      readMarkTimer_(this),
      messages_(this, WindowNumbers::EditHtmView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetBackgroundColour(*wxWHITE);
  control_ = new CHtmlEditorControl(this, kControlSiteId);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(control_, 1, wxEXPAND);
  SetSizer(sizer);
  control_->SetExternal(static_cast<IHtmlEditorExternal*>(this));
  controller_ = std::make_unique<CEditHtmController>(control_, static_cast<IEditHtmViewHost&>(*this));
  controller_->SetErrorOwner(this);
  // An empty menu stands in until the page's InitTemplate call builds the real one.
  displayFieldMenu_ = std::make_unique<wxMenu>();

  CSysManager* manager = GetSysManager();
  databaseToken_ = ListenerToken(
      manager, manager->AddListener(kDatabaseClosing, this, &CEditHtmView::OnDatabaseClosing), kDatabaseClosing);

  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    // Skipped so that other handlers still see the event; OnShown itself does nothing unless a
    // record waits.
    event.Skip();
    if (event.IsShown()) controller_->OnShown();
  });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { controller_->OnReadMarkTimer(); });
  wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'S', kSaveRecord}};
  SetAcceleratorTable(wxAcceleratorTable(1, keys));
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    // An id that is not handled here travels on to the parent windows.
    if (!HandleCommand(event.GetId())) event.Skip();
  });
  controller_->ShowBlank();
  // Batch runs ask the editor about its unsaved record through this.
  RecordEditorState::Set(this);
}

CEditHtmView::~CEditHtmView() {
  // Another editor may have registered itself since, and its entry must stay.
  if (RecordEditorState::Get() == this) RecordEditorState::Set(nullptr);
  readMarkTimer_.Stop();
  // The listener must go before this object does, since the manager would otherwise call into it
  // when the database closes.
  databaseToken_.Remove();
  // The control is a child window and outlives this body, as the base class destroys it later.
  // Without the reset its late events would call a half-destroyed view.
  control_->SetExternal(nullptr);
}

ILIRecord* CEditHtmView::GetCurrentRecord() const { return controller_->GetCurrentRecord(); }

std::int32_t CEditHtmView::GetCurrentRecordId() const {
  // Reading the id can throw; callers get 0 and a log entry instead.
  return CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return controller_->GetCurrentRecordId(); }, 0);
}

IHtmlEditorControl* CEditHtmView::GetControl() const { return control_; }

bool CEditHtmView::IsModified() const { return control_ && control_->IsModified(); }

void CEditHtmView::SetModified(bool modified) {
  if (control_) control_->SetModified(modified);
}

std::int32_t CEditHtmView::SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText) {
  return controller_->SaveNote(record, text, fmtText);
}

void CEditHtmView::SetWordNotifyFlag(int flag) { controller_->SetWordNotifyFlag(flag); }

// A click or key can be served inside a wait for the page's answer (the
// editing toolbar asks the page for its states when idle); the page would be
// busy, so the save or refresh runs once the wait is over.
void CEditHtmView::OnSaveRecord() {
  // The queued call enters this method again, so it checks anew and waits once more if another
  // script is running by then.
  if (IHtmlEditorControl* control = GetControl(); control && control->IsRunningScript())
    control->RunAfterScripts([this] { OnSaveRecord(); });
  else
    controller_->OnSaveRecord();
}

void CEditHtmView::OnRefresh() {
  if (IHtmlEditorControl* control = GetControl(); control && control->IsRunningScript())
    control->RunAfterScripts([this] { OnRefresh(); });
  else
    controller_->Refresh();
}

void CEditHtmView::OnFindReplace() { controller_->FindReplace(); }

void CEditHtmView::SetEditorCommands(std::unique_ptr<IEditorCommands> commands) { commands_ = std::move(commands); }

const std::string& CEditHtmView::GetTypeGuid() const { return controller_->GetTypeGuid(); }

bool CEditHtmView::IsDictionaryMode() const { return controller_->IsDictionaryMode(); }
void CEditHtmView::SetDictionaryMode(bool on) { controller_->SetDictionaryMode(on); }
bool CEditHtmView::IsWebTranslationMode() const { return controller_->IsWebTranslationMode(); }
void CEditHtmView::SetWebTranslationMode(bool on) { controller_->SetWebTranslationMode(on); }

// The handler reads fieldBox_ when it runs, not the pointer given here. Until a field box is set,
// SetBookmarks has nothing to fill.
void CEditHtmView::SetBoxes(wxComboBox* field, wxComboBox* fontSize, wxComboBox* fontName) {
  fieldBox_ = field;
  fontSizeBox_ = fontSize;
  fontNameBox_ = fontName;
  if (fieldBox_) fieldBox_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFieldBoxChosen(); });
}

void CEditHtmView::OnFieldBoxChosen() {
  const int selection = fieldBox_->GetSelection();
  if (selection == wxNOT_FOUND) return;
  // SetBookmarks stores the entry's index in the client pointer itself; it is a number and must
  // not be dereferenced or freed.
  const auto index = reinterpret_cast<std::intptr_t>(fieldBox_->GetClientData(static_cast<unsigned>(selection)));
  controller_->GotoBookmark(static_cast<int>(index));
}

bool CEditHtmView::PreTranslateKey(const wxKeyEvent& event) {
  return PreTranslateKey(event.GetKeyCode(), event.ControlDown());
}

// Returns true for Ctrl+S whether or not anything was stored, so the caller can treat the key as
// used.
bool CEditHtmView::PreTranslateKey(int keyCode, bool controlDown) {
  if (!controlDown || (keyCode != 'S' && keyCode != 's')) return false;
  OnSaveRecord();
  return true;
}

bool CEditHtmView::HandleCommand(int id) {
  // The command object can take over an id handled below. GetCommandState asks in the same order,
  // so the state shown comes from the same place as the action.
  if (commands_ && commands_->OnCommand(id)) return true;
  switch (id) {
    case kSaveRecord:
      OnSaveRecord();
      return true;
    case kRefresh:
      OnRefresh();
      return true;
    case kFindReplace:
      OnFindReplace();
      return true;
    default:
      return false;
  }
}

// No state at all means the id is unknown here, which the display menu treats as disabled. Inside
// a state, an empty check mark leaves the menu item's mark as it is.
std::optional<EditorCommandState> CEditHtmView::GetCommandState(int id) {
  if (commands_)
    if (std::optional<EditorCommandState> state = commands_->GetCommandState(id)) return state;
  switch (id) {
    case kSaveRecord:
      return EditorCommandState{controller_->CanSaveRecord(), std::nullopt, std::nullopt};
    case kRefresh:
      return EditorCommandState{GetCurrentRecord() != nullptr, std::nullopt, std::nullopt};
    case kFindReplace:
      return EditorCommandState{true, std::nullopt, std::string("查找/替换")};
    default:
      return std::nullopt;
  }
}

LRESULT CEditHtmView::OnUpdateCommand(int id) {
  const std::optional<EditorCommandState> state = GetCommandState(id);
  if (!state) return 0;
  return state->enabled ? kCommandEnabled : kCommandDisabled;
}

LRESULT CEditHtmView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace RecordViewMessages;
  switch (message) {
    case WM_LOAD_RECORD: {
      CComQIPtr<ILIRecord> record(reinterpret_cast<IUnknown*>(wParam));
      // lParam decides whether the record waits; the view's own visibility is not looked at here.
      controller_->LoadRecord(record, lParam != 0);
      return 0;
    }
    case WM_CAN_LEAVE_RECORD:
      return controller_->CanLeaveRecord(static_cast<int>(wParam));
    case WM_REFRESH_RECORD_VIEW:
      // Sent by the literature type dialog's OK, which may be served while
      // the toolbar waits for the page's answer.
      OnRefresh();
      return 0;
    case WM_RELOAD_RECORD:
      return controller_->ReloadFromDatabase();
    case WM_FLUSH_RECORD_EDITS:
      controller_->FlushEdits();
      return 0;
    case WM_GET_SHOWN_RECORD_ID:
      // Working out the id can throw and the controller method does not catch, so the guard sits
      // here and the sender gets 0.
      return CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { return controller_->GetShownRecordId(); }, 0);
    case WM_COMMAND:
      return HandleCommand(static_cast<int>(wParam)) ? 1 : 0;
    case WM_UPDATE_COMMAND_UI:
      return OnUpdateCommand(static_cast<int>(wParam));
    case WM_KEYDOWN:
      // lParam carries the Ctrl state here, not the repeat count and scan code of the system
      // message.
      return PreTranslateKey(static_cast<int>(wParam), lParam != 0) ? 1 : 0;
    default:
      return 0;
  }
}

void CEditHtmView::OnDatabaseClosing(IUserTable*) { controller_->OnDatabaseClosing(); }

// --- what the controller asks of the window -----------------------------------

int CEditHtmView::AskSave(int question) {
  int answer = IDCANCEL;
  switch (question) {
    case kLeaveForOtherRecord:
      answer = ShowMessageBox({}, "题录文件已经改变，是否保存？", {}, this, kCaptionQuestion,
                              MB_YESNOCANCEL | MB_ICONQUESTION);
      break;
    case kLeaveClosing:
    case kLeaveClosingForced:
      // Closing asks over the top-level window. The forced close offers only Yes and No, while
      // kLeaveClosing still lets Cancel stop it.
      answer = ShowMessageBox({}, "题录文件已经改变，是否保存？", {}, wxGetTopLevelParent(this), kCaptionMessage,
                              (question == kLeaveClosing ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
      break;
    default:
      answer = ShowMessageBox({}, "是否保存您正在编辑的内容？", {}, this, kCaptionQuestion,
                              MB_YESNOCANCEL | MB_ICONQUESTION);
      break;
  }
  // The question took the keyboard from whatever asked to leave the record
  // (a ribbon button, the list) and the toolkit gave it back there: Ctrl+S
  // and the typing went nowhere until the page was clicked. The record the
  // user stays with has the keyboard again.
  if (answer == IDCANCEL && IsShownOnScreen()) FocusPage();
  return answer;
}

void CEditHtmView::StartReadMarkTimer(int milliseconds) { readMarkTimer_.StartOnce(milliseconds); }

void CEditHtmView::FocusPage() {
  if (wxWebView* browser = control_ ? control_->GetBrowser() : nullptr) browser->SetFocus();
}

void CEditHtmView::HoldPageKeys() {
  // The focus moves first, so that the next keys no longer go to the window the user came from but
  // reach the control that keeps them.
  FocusPage();
  if (control_) control_->HoldKeys();
}

void CEditHtmView::ReleasePageKeys() {
  if (control_) control_->ReleaseKeys();
}

void CEditHtmView::StopReadMarkTimer() { readMarkTimer_.Stop(); }

void CEditHtmView::SetCurrentRecordId(std::int32_t id) {
  // Only a direct CLIFrameWnd parent takes the id; under any other parent the call does nothing.
  if (auto* frame = dynamic_cast<CLIFrameWnd*>(GetParent())) frame->SetCurrentRecordId(id);
}

void CEditHtmView::SetBookmarks(const std::vector<EditorBookmark>& bookmarks, const std::string& chosenText) {
  if (!fieldBox_) return;
  fieldBox_->Clear();
  for (std::size_t i = 0; i < bookmarks.size(); ++i)
    fieldBox_->Append(wxString::FromUTF8(bookmarks[i].name), reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
  if (bookmarks.empty()) return;
  // The first entry is the fallback when nothing was chosen before or no caption matches.
  fieldBox_->SetSelection(0);
  if (chosenText.empty()) return;
  // The entry chosen before, searched from the second entry on and the first
  // last.
  const wxString prefix = wxString::FromUTF8(chosenText).Lower();
  const unsigned count = fieldBox_->GetCount();
  // With three entries the order is 1, 2, 0, since step 3 gives 3 % 3 = 0. The first match wins.
  // Captions are compared in lower case and only by their beginning, so one that continues after
  // the remembered text still matches.
  for (unsigned step = 1; step <= count; ++step) {
    const unsigned i = step % count;
    if (fieldBox_->GetString(i).Lower().StartsWith(prefix)) {
      fieldBox_->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

// Every id is lowered by kDisplayMenuIdOffset here, and ShowDisplayFieldMenu adds it back before
// it asks for a state or runs the choice. An entry added without the shift would reach the wrong
// command.
void CEditHtmView::SetDisplayFieldMenu(const EditorCommandRules::DisplayFieldMenu& menu) {
  auto fieldMenu = std::make_unique<wxMenu>();
  for (const auto& entry : menu.main)
    fieldMenu->AppendCheckItem(entry.id - kDisplayMenuIdOffset, wxString::FromUTF8(entry.caption));
  // AppendSubMenu passes ownership of this menu to the parent menu, so it is not deleted here.
  auto* more = new wxMenu;
  for (const auto& entry : menu.more)
    more->AppendCheckItem(entry.id - kDisplayMenuIdOffset, wxString::FromUTF8(entry.caption));
  fieldMenu->AppendSubMenu(more, Text("更多..."));
  fieldMenu->AppendSeparator();
  fieldMenu->AppendCheckItem(EditorCommandRules::kDisplayEmptyField - kDisplayMenuIdOffset, Text("显示空字段"));
  if (menu.factor)
    fieldMenu->AppendCheckItem(EditorCommandRules::kDisplayFactor - kDisplayMenuIdOffset, Text("显示影响因子"));
  displayFieldMenu_ = std::move(fieldMenu);
}

void CEditHtmView::ShowDisplayFieldMenu() {
  if (!displayFieldMenu_) return;
  // The entries' marks and states are the commands' own.
  std::function<void(wxMenu&)> update = [&](wxMenu& menu) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
      if (item->IsSubMenu()) {
        // The lambda is held in a std::function so that it can call itself for the entries under
        // 更多... The submenu item itself is no command, so no state is asked for it.
        update(*item->GetSubMenu());
        continue;
      }
      if (item->IsSeparator()) continue;
      const std::optional<EditorCommandState> state = GetCommandState(item->GetId() + kDisplayMenuIdOffset);
      // An id without a state is greyed out rather than left clickable. The mark changes only when
      // the state carries one.
      item->Enable(state && state->enabled);
      if (state && state->checked && item->IsCheckable()) item->Check(*state->checked);
    }
  };
  update(*displayFieldMenu_);
  // The call blocks until the menu closes and gives wxID_NONE when the user dismissed it. A chosen
  // id then runs like any other command.
  const int chosen = GetPopupMenuSelectionFromUser(*displayFieldMenu_);
  if (chosen != wxID_NONE) HandleCommand(chosen + kDisplayMenuIdOffset);
}

// --- the page's calls -----------------------------------------------------------

void CEditHtmView::OnLoadComplete() { controller_->OnLoadComplete(); }

void CEditHtmView::OnSave(bool commit) { controller_->OnSave(commit); }

// Runs what the page's script asks for by name. The last three names work only while a command
// object is set, and a name not listed is ignored.
void CEditHtmView::OnExternalCall(const std::string& method, const Json::Value& arguments) {
  if (method == "InitTemplate") {
    controller_->InitTemplate(Argument(arguments, 0));
  } else if (method == "ChangeTemplate") {
    controller_->ChangeTemplate(Argument(arguments, 0));
  } else if (method == "SetBookmark") {
    controller_->SetBookmark(Argument(arguments, 0));
  } else if (method == "LeftPopMenu") {
    controller_->LeftPopMenu();
  } else if (method == "KeyDown") {
    // Both values come as text: "83" and "true" mean Ctrl+S. Empty or non-numeric text gives key
    // 0, which matches no shortcut.
    PreTranslateKey(std::atoi(Argument(arguments, 0).c_str()), Argument(arguments, 1) == "true");
  } else if (commands_) {
    if (method == "PopMenu")
      commands_->PopMenu(Argument(arguments, 0), Argument(arguments, 1));
    else if (method == "InsertItem")
      commands_->InsertItem(Argument(arguments, 0));
    else if (method == "OpenFolder")
      commands_->OpenFolder(Argument(arguments, 0));
  }
}

std::function<std::optional<std::string>(const std::string&)> CEditHtmView::AttachmentFileKeeper() {
  return [this](const std::string& source) -> std::optional<std::string> {
    // The store is looked up on each call, so the function follows the database open at that
    // moment, not the one open when it was made. With none open it throws instead of returning an
    // empty result. The captured view must still exist when the function is called.
    const std::optional<FolIO::AttachmentStore> store = CAttachmentCopy::OfOpenDatabase();
    if (!store) throw CComError(E_POINTER, "No database is open");
    return CAttachmentCopy(this, *store).Copy(source);
  };
}
