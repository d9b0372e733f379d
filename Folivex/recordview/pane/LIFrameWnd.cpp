/*
 * Holds two panes, the editor and the formatted view, each with its own toolbar, and passes
 * commands and messages between them and the windows around. currentView_ and currentBar_ name the
 * pair in use, and ShowPane changes them together. Commands from toolbars, menus and other windows
 * meet in HandleCommand, which offers them to a visible formatted view first, then to the frame's
 * own cases and last to the editor. Windows outside the frame are mostly reached by registered
 * number with SendMessage, which returns after the receiver has answered, so the order of calls is
 * the order of effects.
 */
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "SRC/WxText.h"


#include <wx/combobox.h>
#include <wx/colordlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "FolIO/ICitManager.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/commands/EditorCommandsHost.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/notes/NoteDlg.h"
#include "Folivex/recordview/notes/NoteEditorLink.h"
#include "Folivex/recordview/pane/FormatView.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/ui/FontFaces.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/RightAdWnd.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Folivex/ui/ToolbarItemRect.h"

namespace {

using namespace RecordViewMessages;

constexpr const char* kChooseRecord = "请选择或新建题录";
// The tools show text without icons, which is why Blank() supplies the bitmap AddTool asks for.
constexpr long kToolBarStyle = wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_NOICONS | wxTB_NODIVIDER;


wxBitmap Blank() { return wxBitmap(16, 16); }

// The search starts at the parent, so the window itself is not considered; the nearest match wins,
// and null means there is none.
template <class T>
T* Ancestor(wxWindow* window) {
  for (wxWindow* parent = window ? window->GetParent() : nullptr; parent; parent = parent->GetParent())
    if (auto* found = dynamic_cast<T*>(parent)) return found;
  return nullptr;
}

}  // namespace

CLIFrameWnd::CLIFrameWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::LIFrameWnd, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  // Must come before CreateFormatToolBar, which fills the format box and selects the current
  // format. The destructor saves the format again.
  formats_.LoadCurrentFormat();
  SetBackgroundColour(*wxWHITE);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);

  CreateEditToolBar();
  currentBar_ = editBar_;
  CreateBanner();
  // Messages can arrive during this call. formatView_ is still null then, and OnMessage uses that
  // to refuse them, so the formatted view has to be created after the editor.
  editorView_ = new CEditHtmView(this, kEditorViewId);
  currentView_ = editorView_;
  // The toolbar comes before its view: SetBoxes binds the boxes and remembers the format already
  // selected in them.
  CreateFormatToolBar();
  formatView_ = new CFormatView(this, kFormatViewId);
  // The frame starts on the editor pane, in step with currentView_ and currentBar_; the formatted
  // view and its bar wait hidden until ShowPane(1).
  formatView_->Hide();
  formatView_->SetBoxes(static_cast<wxComboBox*>(formatBar_->FindControl(kFormatBox)),
                        static_cast<wxComboBox*>(formatBar_->FindControl(kFormatFontBox)),
                        static_cast<wxComboBox*>(formatBar_->FindControl(kFormatSizeBox)));
  formatBar_->Hide();

  sizer->Add(editBar_, 0, wxEXPAND);
  sizer->Add(formatBar_, 0, wxEXPAND);
  if (banner_) sizer->Add(banner_, 0, wxEXPAND);
  // Both panes have proportion 1, and a sizer skips hidden windows, so the visible pane gets all
  // the height the bars and banner leave.
  sizer->Add(editorView_, 1, wxEXPAND);
  sizer->Add(formatView_, 1, wxEXPAND);
  editorView_->SetBoxes(static_cast<wxComboBox*>(editBar_->FindControl(kFieldJumpBox)),
                        static_cast<wxComboBox*>(editBar_->FindControl(kEditSizeBox)),
                        static_cast<wxComboBox*>(editBar_->FindControl(kEditFontBox)));
  InstallEditorCommands(editorView_, this);

  // Bound without an id, so every tool and menu command that reaches the frame is offered to
  // HandleCommand; what it refuses is skipped and travels on to the parents.
  Bind(wxEVT_TOOL, &CLIFrameWnd::OnCommand, this);
  Bind(wxEVT_MENU, &CLIFrameWnd::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &CLIFrameWnd::OnUpdateEmptyFields, this, kShowEmptyFields);
  // The editing toolbar's other tools are enabled as the editor's commands
  // say.
  for (const int id : {12101, 12102, 12103, 12104, 12105, 11012, kTranslate, kColor, kEditFontBox, kEditSizeBox, 11015,
                       33216, kInsertNote, kInsertFullText, kAddRelatedFile, kAddPicture})
    Bind(wxEVT_UPDATE_UI, &CLIFrameWnd::OnUpdateEditorCommand, this, id);
  // The dialog's parent is the top-level window, not this panel, so it would not go away with the
  // panel; the destructor destroys it explicitly.
  noteDlg_ = new CNoteDlg(wxGetTopLevelParent(this), std::make_unique<CNoteEditorLink>(this));
}

CLIFrameWnd::~CLIFrameWnd() {
  if (noteDlg_) noteDlg_->Destroy();
  formats_.SaveCurrentFormat();
}

// A borrowed pointer: the system manager's smart pointer keeps the reference, so callers must not
// release it.
ICitManager* CLIFrameWnd::CitManager() { return GetSysManager()->m_pCitManager.Get(); }

// The order of items matters beyond looks: GetTipAnchorRect1 and GetTipAnchorRect2 find their
// items by position, so an item added or moved here can shift them.
void CLIFrameWnd::CreateEditToolBar() {
  editBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kToolBarStyle);
  editBar_->AddControl(new wxStaticText(editBar_, wxID_ANY, Text("首行:")));
  editBar_->AddControl(new wxComboBox(editBar_, kFieldJumpBox, wxEmptyString, wxDefaultPosition, wxSize(120, -1), 0,
                                      nullptr, wxCB_READONLY));
  editBar_->AddTool(kShowEmptyFields, Text("显示空字段"), Blank(), Text("显示空字段"));
  const struct {
    int id;
    const char* text;
  } buttons[] = {{12102, "下标"}, {12101, "上标"}, {12105, "斜体"}, {12103, "粗体"},
                 {12104, "下划线"}, {11012, "汉化"}, {kTranslate, "翻译"}};
  // 汉化 and 翻译 stay pressed while their translation shows.
  for (const auto& button : buttons)
    editBar_->AddTool(button.id, Text(button.text), Blank(), Text(button.text),
                      button.id == 11012 || button.id == kTranslate ? wxITEM_CHECK : wxITEM_NORMAL);
  editBar_->AddTool(kColor, Text("颜色"), Blank(), Text("更改颜色"), wxITEM_DROPDOWN);
  // The colour selector (33712) lives in the drop-down; menu items take
  // numbers below 32768, so it has one of the toolkit's own.
  auto* colours = new wxMenu;
  const int chooseColour = colours->Append(wxID_ANY, Text("其他颜色..."))->GetId();
  // Bound on the menu itself, so the generated id is turned into kChooseColour here and goes
  // straight to the editor without passing through the frame's HandleCommand.
  colours->Bind(wxEVT_MENU, [this](wxCommandEvent&) { editorView_->HandleCommand(kChooseColour); }, chooseColour);
  editBar_->SetDropdownMenu(kColor, colours);
  auto* fontBox = new wxComboBox(editBar_, kEditFontBox, wxEmptyString, wxDefaultPosition, wxSize(120, -1),
                                 SystemFontFaces(), wxCB_READONLY);
  fontBox->SetToolTip(Text("更改字体"));
  SelectFontFace(fontBox, Text("宋体"));
  editBar_->AddControl(fontBox);
  wxArrayString sizes;
  for (const char* size : {"特小", "小", "中", "大", "特大"}) sizes.Add(Text(size));
  auto* sizeBox = new wxComboBox(editBar_, kEditSizeBox, Text("中"), wxDefaultPosition, wxSize(80, -1), sizes,
                                 wxCB_READONLY);
  sizeBox->SetToolTip(Text("更改字体大小"));
  // Entry 2, counted from 0, is "中", the middle one of the five sizes.
  sizeBox->SetSelection(2);
  FitComboToEntries(sizeBox);
  editBar_->AddControl(sizeBox);
  const struct {
    int id;
    const char* text;
  } more[] = {{11015, "插入网址"},          {33216, "刷新当前内容"},    {kInsertNote, "插入笔记"},
              {kInsertFullText, "插入全文"}, {kAddRelatedFile, "添加相关文件"}, {kAddPicture, "添加图片文件"}};
  for (const auto& button : more) editBar_->AddTool(button.id, Text(button.text), Blank(), Text(button.text));
  editBar_->AddStretchableSpace();
  editBar_->AddTool(kZoom, Text("缩放"), Blank(), Text("缩放显示"));
  editBar_->Realize();
}

void CLIFrameWnd::CreateFormatToolBar() {
  formatBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kToolBarStyle);
  // The labels and boxes are collected in their order on the bar, so that ShowWebPageControls can
  // take them off and put them back at the same places.
  formatControls_.push_back(formatBar_->AddControl(
      new wxStaticText(formatBar_, wxID_ANY, Text("输出格式:"), wxDefaultPosition, wxSize(60, -1))));
  auto* formatBox = new wxComboBox(formatBar_, kFormatBox, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0,
                                   nullptr, wxCB_READONLY);
  formatControls_.push_back(formatBar_->AddControl(formatBox));
  formatControls_.push_back(formatBar_->AddControl(
      new wxStaticText(formatBar_, wxID_ANY, Text("显示字体:"), wxDefaultPosition, wxSize(60, -1))));
  auto* fontBox = new wxComboBox(formatBar_, kFormatFontBox, wxEmptyString, wxDefaultPosition, wxSize(140, -1),
                                 SystemFontFaces(), wxCB_READONLY);
  formatControls_.push_back(formatBar_->AddControl(fontBox));
  wxArrayString sizes;
  for (int size = 8; size <= 24; ++size) sizes.Add(wxString::Format("%d", size));
  auto* sizeBox =
      new wxComboBox(formatBar_, kFormatSizeBox, wxEmptyString, wxDefaultPosition, wxSize(80, -1), sizes, wxCB_READONLY);
  FitComboToEntries(sizeBox);
  formatControls_.push_back(formatBar_->AddControl(sizeBox));
  formatBar_->AddStretchableSpace();
  webAddressTool_ = formatBar_->AddTool(kOpenWebAddress, Text("原始网页"), Blank(), Text("访问原始网页地址"));
  formatBar_->AddTool(kZoom, Text("缩放"), Blank(), Text("缩放显示"));
  // The tool is made and taken off at once. RemoveTool detaches without deleting, unlike
  // DeleteTool, so webAddressTool_ stays valid and can be inserted for a web page later.
  formatBar_->RemoveTool(kOpenWebAddress);
  formatBar_->Realize();

  // Runs after the format box was added, because the reload looks the box up on the bar by its id.
  OnReloadFormats();
  tagFontInfo font;
  GetOperateConfig().GetFontInfo("FORMATVIEW", font);
  // The saved face or, when none is saved or the machine lacks it, a
  // Chinese one: a name's prefix would pick the first face of all for an
  // empty name, and "1" would pick size 10.
  SelectFontFace(fontBox, wxString::FromUTF8(font.Name));
  // The entries run from 8 to 24, so a saved 12 selects entry 4; a size outside that range leaves
  // the box without a selection.
  if (const int size = sizeBox->FindString(wxString::Format("%d", font.Size), true); size != wxNOT_FOUND)
    sizeBox->SetSelection(size);
}

void CLIFrameWnd::CreateBanner() {
  auto* banner = CRightAdWnd::CreateFromConfig(this, kBannerId);
  banner_ = banner;
}

LRESULT CLIFrameWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Creating the editor's browser runs the event loop: messages that come
  // before the panes exist are refused.
  if (!formatView_) return 0;
  switch (message) {
    case LibraryMessages::WM_RECORD_CHANGED:
      // wParam is the address of a request owned by the sender, which is valid while SendMessage
      // waits. A null one is answered with 0.
      return wParam ? OnRecordChanged(*reinterpret_cast<const RecordChangeRequest*>(wParam)) : 0;
    case WM_TAB_ACTIVATED:
      ShowPane(static_cast<int>(wParam));
      return 0;
    case WM_RELOAD_RECORD:
      // The current pane is made visible before it gets the message, which goes to that pane
      // alone.
      ShowCurrentPane();
      SendMessage(Platform::MessageWindow::FromWindow(currentView_), WM_RELOAD_RECORD, wParam, lParam);
      return 0;
    case WM_RELOAD_FORMATS:
      OnReloadFormats();
      return 0;
    // The id sits in the low 16 bits of wParam; the mask drops whatever the high word carries.
    case WM_COMMAND:
      // Other windows hand over the commands they share with this frame
      // (the list's "插入全文") as a message; 1 when carried out.
      return HandleCommand(static_cast<int>(wParam & 0xFFFF)) ? 1 : 0;
    default:
      return 0;
  }
}

void CLIFrameWnd::OnCommand(wxCommandEvent& event) {
  if (!HandleCommand(event.GetId())) event.Skip();
}

// The result says whether someone took the command: OnCommand skips the event on false, and
// OnMessage turns it into 1 or 0.
bool CLIFrameWnd::HandleCommand(int id) {
  // The formatted view goes first only while it is the current, visible and enabled pane.
  // Otherwise an id it knows, such as copy, falls through to the editor.
  if (currentView_ == formatView_ && formatView_->IsShown() && formatView_->IsEnabled() &&
      formatView_->HandleCommand(id))
    return true;
  switch (id) {
    case kInsertNote:
      OnInsertNote();
      return true;
    case kInsertFullText:
      OnInsertFullText();
      return true;
    case kAddRelatedFile:
      OnAddRelatedFile();
      return true;
    case kAddPicture:
      OnAddPicture();
      return true;
    case kShowEmptyFields:
    // Both ids flip the setting; neither forces a state, so the result depends on the setting and
    // not on the id.
    case kHideEmptyFields:
      OnToggleEmptyFields();
      return true;
    case kZoom:
      OnZoomRecordPane();
      return true;
    default:
      // The editing toolbar's other commands are the editor's.
      return currentView_ == editorView_ && editorView_->HandleCommand(id);
  }
}

void CLIFrameWnd::OnUpdateEmptyFields(wxUpdateUIEvent& event) {
  event.Enable(true);
  // The button shows what a click does: hide while empty fields are shown.
  event.SetText(Text(GetOperateConfig().GetDisplayEmptyField() ? "隐藏空字段" : "显示空字段"));
}

void CLIFrameWnd::OnUpdateEditorCommand(wxUpdateUIEvent& event) {
  IEditorCommands* commands = editorView_->GetEditorCommands();
  const std::optional<EditorCommandState> state = commands ? commands->GetCommandState(event.GetId()) : std::nullopt;
  // Without an answer from the editor the event is left alone, and the tool keeps the state it
  // has.
  if (!state) return;
  event.Enable(state->enabled);
  // Just these two tools were created as wxITEM_CHECK; the others cannot be toggled, so a checked
  // state reported for them is not passed on.
  if (state->checked && (event.GetId() == 11012 || event.GetId() == kTranslate)) event.Check(*state->checked);
}

void CLIFrameWnd::OnToggleEmptyFields() {
  // The editor flips the setting and tells its page; it reads the setting
  // when it shows a record.
  GetOperateConfig().SetDisplayEmptyField(!GetOperateConfig().GetDisplayEmptyField());
}

void CLIFrameWnd::OnZoomRecordPane() {
  // Looks up the nearest splitter around the frame and toggles its pane 0; without a splitter the
  // command does nothing.
  if (auto* splitter = Ancestor<ST_SplitterWnd>(this)) splitter->TogglePane(0);
}

std::int32_t CLIFrameWnd::EditorRecordId() const {
  if (HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView))
    return static_cast<std::int32_t>(SendMessage(editor, WM_GET_SHOWN_RECORD_ID));
  // Without the editor, the stored record this frame shows.
  return std::max(change_.CurrentRecordId(), 0);
}

void CLIFrameWnd::OnInsertNote() {
  const std::int32_t record = EditorRecordId();
  if (record == 0) {
    ShowMessageBox({}, kChooseRecord, {}, this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (noteDlg_) {
    // The record is set before the dialog is shown, so that it does not appear with the note of
    // the record before.
    noteDlg_->SetRecordId(record);
    noteDlg_->Show();
    noteDlg_->Raise();
  }
  // The pane's note is disabled while the dialog edits it.
  const HWND notes = GetRegisteredWindow(WindowNumbers::NoteWnd);
  SendMessage(notes, WM_ENABLE_NOTE, 0);
  SendMessage(notes, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(record));
  MarkTipClicked("Note");
}

// The steps depend on their order: tab 3 is selected, the attachments window loads the record, and
// then its list runs the command. SendMessage finishes each step before the next; posted messages
// would not give that.
void CLIFrameWnd::AddAttachment(int command) {
  const std::int32_t record = EditorRecordId();
  if (record == 0) {
    ShowMessageBox({}, kChooseRecord, {}, this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    return;
  }
  SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), WM_SELECT_DETAIL_TAB, 3, 0);
  // The attachments window loads the current record first, so the new rows
  // go to it and not to whatever record it showed before.
  SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctWnd), LibraryMessages::WM_RECORD_CHANGED,
              static_cast<WPARAM>(record), 0);
  SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctList), WM_COMMAND, static_cast<WPARAM>(command));
}

void CLIFrameWnd::ShowPane(int index) {
  // The frame has panes for tabs 0 and 1 only; other indexes leave everything as it is and are not
  // counted as use.
  if (index != 0 && index != 1) return;
  RecordTabUse(index);
  wxWindow* view = index == 1 ? static_cast<wxWindow*>(formatView_) : editorView_;
  wxToolBar* bar = index == 1 ? formatBar_ : editBar_;
  formatPaneShown_ = index == 1;
  // A call for the pane that is already current hides nothing but still runs the remaining steps.
  if (currentView_ != view) currentView_->Hide();
  // The editor hands in its changes before the formatted view is shown below, because that Show()
  // can load a waiting record at once and the page would otherwise be built from the old contents.
  if (index == 1) SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_FLUSH_RECORD_EDITS);
  currentView_ = view;
  if (currentBar_ != bar) currentBar_->Hide();
  currentBar_ = bar;
  bar->Show();
  view->Show();
  Layout();
  // The tabs are told last, when the frame's fields already agree with the new pane, so they also
  // follow a switch that did not start with a click on them.
  SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), WM_SELECT_DETAIL_TAB, static_cast<WPARAM>(index), 0);
}

void CLIFrameWnd::OnReloadFormats() {
  ShowCurrentPane();
  // On false the box keeps its entries and its selection.
  if (!formats_.ReloadFormatList(CitManager())) return;
  auto* box = static_cast<wxComboBox*>(formatBar_->FindControl(kFormatBox));
  // Clearing also drops the selection, so ShowCurrentFormat has to run after the box is filled
  // again.
  box->Clear();
  for (const std::string& entry : formats_.BoxEntries()) box->Append(wxString::FromUTF8(entry));
  ShowCurrentFormat();
}

void CLIFrameWnd::ShowCurrentFormat() {
  auto* box = static_cast<wxComboBox*>(formatBar_->FindControl(kFormatBox));
  std::vector<std::string> entries;
  for (unsigned i = 0; i < box->GetCount(); ++i) entries.push_back(box->GetString(i).utf8_string());
  // The choice is made against the texts actually in the box, so the returned index fits it. An
  // empty box has no index to select and is skipped.
  if (!entries.empty()) box->SetSelection(formats_.ShowCurrentFormat(entries));
}

void CLIFrameWnd::SelectOutputFormat(const std::string& name, const GUID& id) {
  auto* box = static_cast<wxComboBox*>(formatBar_->FindControl(kFormatBox));
  std::vector<std::string> entries;
  for (unsigned i = 0; i < box->GetCount(); ++i) entries.push_back(box->GetString(i).utf8_string());
  const int found = formats_.SelectOutputFormat(entries, name, id);
  // A negative result means the format has no entry yet, and one is added below.
  if (found >= 0) {
    box->SetSelection(found);
    return;
  }
  // The new entry goes before the last one, which so stays at the end: in a box of 6 entries it
  // gets index 5 and the old last one moves to 6. An empty box takes it at 0.
  const unsigned before = box->GetCount() > 0 ? box->GetCount() - 1 : 0;
  box->Insert(wxString::FromUTF8(name), before);
  box->SetSelection(static_cast<int>(before));
}

// An id found neither as a tool nor as a control is ignored.
void CLIFrameWnd::SetControlPrompt(const std::string& text, int id) {
  if (editBar_->FindById(id)) {
    editBar_->SetToolShortHelp(id, wxString::FromUTF8(text));
  } else if (wxControl* control = editBar_->FindControl(id)) {
    control->SetToolTip(wxString::FromUTF8(text));
  }
}

// The number is a position and not an id: counted from 0, with labels and boxes included,
// kTranslate is item 9 of the editing toolbar.
wxRect CLIFrameWnd::GetTipAnchorRect1() const { return ToolbarItemScreenRect(editBar_, 9); }

// Counted the same way, kInsertNote is item 15.
wxRect CLIFrameWnd::GetTipAnchorRect2() const { return ToolbarItemScreenRect(editBar_, 15); }

// --- the record change's steps ------------------------------------------------

void CLIFrameWnd::ShowCurrentPane() {
  // Creating the editor's browser runs the event loop: a record change can
  // arrive before the panes exist.
  if (!currentBar_ || !currentView_) return;
  currentBar_->Show();
  currentView_->Show();
  Layout();
}

void CLIFrameWnd::RestoreTabs() {
  if (auto* tabs = Ancestor<CLowRightTabsView>(this)) tabs->RestoreTabs();
}

bool CLIFrameWnd::CanLeaveEditorRecord() {
  const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView);
  // Without an editor window there is nothing to ask, so the record may be left; otherwise a zero
  // answer refuses the change.
  return !editor || SendMessage(editor, WM_CAN_LEAVE_RECORD, kLeaveForOtherRecord) != 0;
}

bool CLIFrameWnd::CanLeaveNoteDialog() {
  // A hidden dialog holds nothing and answers 1.
  const HWND dialog = GetRegisteredWindow(WindowNumbers::NoteDlg);
  return !dialog || SendMessage(dialog, WM_CAN_LEAVE_RECORD, kLeaveForOtherRecord) != 0;
}

void CLIFrameWnd::ShowWebPageControls(bool webPage) {
  // This return keeps the two layouts from being applied twice in a row, which would insert tools
  // that are already on the bar.
  if (webPage == webControlsShown_) return;
  webControlsShown_ = webPage;
  if (webPage) {
    for (wxToolBarToolBase* tool : formatControls_) formatBar_->RemoveTool(tool->GetId());
    // With the five format controls off, the stretching space and the zoom tool remain, so the
    // position is 2 - 1 = 1: between them, just left of zoom.
    formatBar_->InsertTool(formatBar_->GetToolsCount() - 1, webAddressTool_);
  } else {
    formatBar_->RemoveTool(kOpenWebAddress);
    // The controls go back to positions 0 to 4 in their first order, ahead of the stretching
    // space.
    for (size_t i = 0; i < formatControls_.size(); ++i) formatBar_->InsertTool(i, formatControls_[i]);
  }
  // Inserted and removed tools take effect on the bar only after Realize().
  formatBar_->Realize();
  Layout();
}

// Sets the value instead of flipping it as OnToggleEmptyFields does, so repeated calls change
// nothing more.
void CLIFrameWnd::TurnEmptyFieldsOn() { GetOperateConfig().SetDisplayEmptyField(true); }

void CLIFrameWnd::EnableRecordControls() {
  // Both bars are enabled, the hidden one too, so a later switch of panes needs no further step.
  editBar_->Enable();
  formatBar_->Enable();
}

void CLIFrameWnd::LoadRecord(ILIRecord* record, bool formatPaneShown) {
  // The cast to IUnknown must match the one CFormatView::OnMessage reads back; a plain ILIRecord
  // address in the number could be a different pointer.
  const auto wParam = reinterpret_cast<WPARAM>(static_cast<IUnknown*>(record));
  SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_LOAD_RECORD, wParam, formatPaneShown);
  // For the formatted view the last argument is showHidden: with false a hidden view keeps the
  // record waiting until it is shown, with true it loads at once.
  SendMessage(GetRegisteredWindow(WindowNumbers::FormatView), WM_LOAD_RECORD, wParam, formatPaneShown);
}

void CLIFrameWnd::SelectFirstDetailTab() {
  // Tab 0 belongs to the editor, like index 0 in ShowPane.
  SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), WM_SELECT_DETAIL_TAB, 0, 0);
}

void CLIFrameWnd::RecordTabUse(int tab) { CUseHabit::Instance().RecordTabUse(tab); }
