/*
 * Shows one record's note under a formatting toolbar and saves it back through the editor link.
 * Record changes, tab switches and enabling pass through CanLeaveNote, which offers changed text
 * for saving, before LoadNote replaces it. LoadNote sets the record id, the record object and the
 * modified flag together, and SaveNote relies on them to write into the record the text came from.
 * Edits reach OnTextChanged, which marks the note modified unless a load is running. In pane mode
 * messages arrive through the registered window; in dialog mode the owner calls the methods
 * directly.
 */
#include "Folivex/recordview/notes/NoteWnd.h"
#include "SRC/WxText.h"


#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

#include "FolIO/ILIRecord.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/notes/NoteInsertLinkDlg.h"
#include "Folivex/recordview/notes/NoteRtfText.h"
#include "Folivex/recordview/notes/NoteRules.h"
#include "Folivex/recordview/notes/RichEditCtrlEx.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/FontFaces.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"
#include "SRC/VariantToString.h"

namespace {

using namespace RecordViewMessages;

constexpr long kToolBarStyle = wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_NOICONS | wxTB_NODIVIDER;
constexpr const char* kSizes[] = {"特小", "小", "中", "大", "特大"};
// The sizes' points, by position in the size box.
constexpr int kPointsPerSizeStep = 10;


// The toolbar shows text only, but AddTool still takes a bitmap, so each tool gets this
// placeholder.
wxBitmap Blank() { return wxBitmap(16, 16); }

// The nearest parent of type T, searched upwards from the window's direct parent; null when there
// is none.
template <class T>
T* Ancestor(wxWindow* window) {
  for (wxWindow* parent = window->GetParent(); parent; parent = parent->GetParent())
    if (auto* found = dynamic_cast<T*>(parent)) return found;
  return nullptr;
}

}  // namespace

CNoteWnd::CNoteWnd(wxWindow* parent, wxWindowID id, bool dialogMode, std::unique_ptr<INoteEditorLink> link)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      link_(std::move(link)),
      dialogMode_(dialogMode) {
  // Only the pane registers as window 24. In dialog mode messages_ stays empty, so the two note
  // windows never compete for that number.
  if (!dialogMode_)
    messages_.emplace(this, WindowNumbers::NoteWnd, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); });
  CreateToolBar();
  text_ = new CRichEditCtrlEx(this, kTextId);
  text_->SetFont(parent->GetFont());
  text_->SetLinkOpener([this](const std::string& address) {
    // Through the program's one open helper: an imported note's link
    // cannot start a program.
    const ExternalOpenResult result = OpenExternal(address);
    if (!result.opened && !result.message.empty())
      ShowMessageBox({}, result.message, {}, this, kCaptionError, MB_OK | MB_ICONWARNING);
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(toolBar_, 0, wxEXPAND);
  sizer->Add(text_, 1, wxEXPAND);
  SetSizer(sizer);

  // These bindings name no id, so events from any child arrive here; the handlers must skip the
  // ones they do not know.
  Bind(wxEVT_TOOL, &CNoteWnd::OnCommand, this);
  Bind(wxEVT_MENU, &CNoteWnd::OnCommand, this);
  Bind(wxEVT_COMBOBOX, &CNoteWnd::OnBoxChanged, this);
  Bind(wxEVT_CHAR_HOOK, &CNoteWnd::OnCharHook, this);
  text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextChanged(); });
  // A change of formatting alone counts as a change to the note, just as typing does.
  text_->Bind(wxEVT_RICHTEXT_STYLE_CHANGED, [this](wxRichTextEvent&) { OnTextChanged(); });
  EnableSaveTools(false);
}

void CNoteWnd::CreateToolBar() {
  toolBar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kToolBarStyle);
  const struct {
    int id;
    const char* text;
  } buttons[] = {{kSave, "保存笔记"},    {kSubscript, "下标"},       {kSuperscript, "上标"}, {kItalic, "斜体"},
                 {kBold, "粗体"},        {kUnderline, "下划线"},     {kInsertPicture, "插入图片"},
                 {kInsertLink, "插入链接"}};
  for (const auto& button : buttons) toolBar_->AddTool(button.id, Text(button.text), Blank(), Text(button.text));
  toolBar_->AddTool(kColor, Text("颜色"), Blank(), Text("更改颜色"), wxITEM_DROPDOWN);
  auto* colors = new wxMenu;
  colors->Append(kColorSelector, Text("其他颜色..."));
  // The button itself applies the current colour to the selection; its drop-down menu leads to the
  // colour dialog.
  toolBar_->SetDropdownMenu(kColor, colors);
  // The colour button shows the current colour beside its text.
  colorSwatch_ = new wxStaticText(toolBar_, wxID_ANY, "    ", wxDefaultPosition, wxSize(14, 14));
  toolBar_->AddControl(colorSwatch_);
  ShowColor();

  fontBox_ = new wxComboBox(toolBar_, kFontBox, wxEmptyString, wxDefaultPosition, wxSize(135, -1), SystemFontFaces(),
                            wxCB_READONLY);
  fontBox_->SetToolTip(Text("更改字体"));
  SelectFontFace(fontBox_, Text("宋体"));
  toolBar_->AddControl(fontBox_);
  wxArrayString sizes;
  for (const char* size : kSizes) sizes.Add(Text(size));
  sizeBox_ = new wxComboBox(toolBar_, kSizeBox, Text(kSizes[1]), wxDefaultPosition, wxSize(70, -1), sizes,
                            wxCB_READONLY);
  sizeBox_->SetToolTip(Text("更改字体大小"));
  sizeBox_->SetSelection(1);
  FitComboToEntries(sizeBox_);
  toolBar_->AddControl(sizeBox_);
  toolBar_->AddStretchableSpace();
  // The tool added here must stay the one LastToolId returns for the same mode, since
  // EnableSaveTools addresses it by that id.
  if (dialogMode_)
    toolBar_->AddTool(kSaveAndClose, Text("保存退出"), Blank(), Text("保存退出"));
  else
    toolBar_->AddTool(kZoom, Text("缩放"), Blank(), Text("缩放显示"));
  toolBar_->Realize();
}

LRESULT CNoteWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // An engine failure (a locked database, a record deleted elsewhere) is
  // reported here and never leaves the handler.
  return CatchAtSite(CATCH_SITE(this), [&] { return HandleMessage(message, wParam, lParam); }, LRESULT{0});
}

LRESULT CNoteWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case LibraryMessages::WM_RECORD_CHANGED:
      // The id travels in an unsigned WPARAM; going through the signed pointer-sized type first
      // brings -1, the new record, back as -1.
      OnRecordChanged(static_cast<std::int32_t>(static_cast<std::intptr_t>(wParam)));
      return 1;
    case WM_ENABLE_NOTE:
      text_->Enable(wParam != 0);
      // Enabling reads the note again from its record. If the user keeps a changed note instead,
      // the text stays as it is.
      if (wParam && CanLeaveNote()) LoadNote(currentRecordId_);
      return 1;
    case WM_CAN_LEAVE_RECORD:
      // wParam carries the question kind that decides whether the user may cancel; 0 tells the
      // sender to stay on the record.
      return CanLeaveNote(wParam) ? 1 : 0;
    case WM_TAB_ACTIVATED:
      OnTabActivated();
      return 0;
    default:
      return 0;
  }
}

bool CNoteWnd::OnRecordChanged(std::int32_t id) {
  // 取消, or a save that did not store, keeps the changed note with the
  // record it belongs to.
  if (currentRecordId_ != 0 && !CanLeaveNote()) return false;
  LoadNote(id);
  return true;
}

void CNoteWnd::LoadNote(std::int32_t id) {
  if (id == 0) {
    // Loading text makes the control report changes; loading_ makes OnTextChanged ignore them, so
    // a freshly loaded note is not taken for an edited one.
    loading_ = true;
    ClearText();
    loading_ = false;
    currentRecordId_ = 0;
    record_ = nullptr;
    modified_ = false;
    return;
  }
  // The record `id` names, whatever the editor holds now: the pane keeps a
  // record the list has left while the notes tab is not shown, and the
  // dialog's close loads it again.
  CComPtr<ILIRecord> record = NoteRecordOf(*link_, id);
  // Stays null when there is no record, or when the record has no note; both show an empty text.
  CComPtr<ILINote> note;
  if (record) ThrowIfFailed(record->GetNote(&note), ILIRecord::kIID);
  // Read before the control changes, so that a failure leaves it as it was.
  const std::string text = note ? NoteTextToLoad(note) : std::string();
  loading_ = true;
  if (note)
    text_->LoadText(text);
  else
    ClearText();
  loading_ = false;
  if (dialogMode_ && record) SetCaption(record);
  // The id, object and flag move on only after the note has been read. If reading throws, they
  // still describe the note on screen, and a later save goes to the right record.
  currentRecordId_ = id;
  record_ = record;
  modified_ = false;
  EnableSaveTools(false);
}

void CNoteWnd::ClearText() {
  text_->LoadText({});
  sizeBox_->SetSelection(0);
}

void CNoteWnd::SetCaption(ILIRecord* record) {
  Variant title;
  // Field 7 supplies the title shown in the caption.
  ThrowIfFailed(record->GetField(Variant(std::int32_t{7}), &title), ILIRecord::kIID);
  if (auto* dialog = dynamic_cast<wxTopLevelWindow*>(GetParent()))
    dialog->SetTitle(wxString::FromUTF8(NoteDialogCaption(VariantToString(title))));
}

bool CNoteWnd::SaveNote() {
  // Both forms are saved: plain text, and the RTF that NoteTextToLoad prefers when the note is
  // read again.
  const std::string plain = text_->SaveText(false);
  const std::string rtf = text_->SaveText(true);
  CComPtr<ILIRecord> target;
  // A failure while finding the target is reported here and ends the save, so callers see false
  // and keep the note.
  if (!CatchAtSite(CATCH_SITE(this), [&] { target = SaveTarget(); return true; }, false)) return false;
  const std::int32_t stored = link_->SaveNote(target, plain, rtf);
  // A failed save has said its own cause (磁盘已满); only a record that was
  // never stored is this pane's to explain.
  if (stored == INoteEditorLink::kSaveFailed) return false;
  if (stored == 0) {
    ShowMessageBox({}, "请先保存记录的基本信息再保存笔记内容", {}, this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // Reached only after a successful store. On the failure paths above the note stays modified, so
  // leaving it asks again.
  modified_ = false;
  EnableSaveTools(false);
  return true;
}

CComPtr<ILIRecord> CNoteWnd::SaveTarget() {
  // For a stored record, the editor's own object when the editor has come
  // to hold the record since the note was read: the note that object keeps
  // is then the one saved. A new record's object is the only one there is
  // (the editor may hold another new one by now).
  if (currentRecordId_ > 0)
    if (CComPtr<ILIRecord> held = EditorRecordOf(*link_, currentRecordId_)) return held;
  // The object the note was read from: used for a new record, and for a stored one the editor does
  // not hold. It is null when no record was found.
  return record_;
}

void CNoteWnd::OnTextChanged() {
  if (loading_) return;
  modified_ = true;
  EnableSaveTools(true);
}

void CNoteWnd::EnableSaveTools(bool enable) {
  toolBar_->EnableTool(kSave, enable);
  toolBar_->EnableTool(LastToolId(), enable);
}

void CNoteWnd::OnTabActivated() {
  if (CComPtr<ILIRecord> record = link_->GetCurrentRecord()) {
    VARIANT_BOOL isNew = VARIANT_FALSE;
    ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
    // A record that was never saved cannot take a note, so the user is sent back to the detail tab
    // and told why.
    if (isNew) {
      SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), WM_SELECT_DETAIL_TAB, 0, 0);
      ShowMessageBox({}, "请先保存记录的基本信息", {}, this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
      return;
    }
  }
  const std::int32_t id = link_->GetCurrentRecordId();
  // Returning to the tab for the same record must not reload it: that would ask about unsaved
  // edits for no reason.
  if (id == currentRecordId_) return;
  OnRecordChanged(id);
}

// Unchanged notes pass without a question. Otherwise MayLeaveChanged gets the user's answer along
// with one action that saves and one that drops the changes. A forced close offers no cancel
// button.
bool CNoteWnd::CanLeaveNote(WPARAM question) {
  if (!modified_) return true;
  const UINT buttons = question == kLeaveClosingForced ? MB_YESNO : MB_YESNOCANCEL;
  return MayLeaveChanged(
      ShowMessageBox({}, "笔记内容已经改变，是否保存？", {}, this, kCaptionMessage, buttons | MB_ICONQUESTION),
      [&] { return SaveNote(); },
      [&] {
        // The changes are dropped: the stored note again.
        modified_ = false;
        // The flag is cleared before this reload, so the changes count as dropped even if reading
        // the stored note throws.
        LoadNote(currentRecordId_);
      });
}

void CNoteWnd::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kSave: SaveNote(); break;
    case kBold: text_->ToggleBold(); break;
    case kItalic: text_->ToggleItalic(); break;
    case kUnderline: text_->ToggleUnderline(); break;
    case kSuperscript: text_->ToggleSuperscript(); break;
    case kSubscript: text_->ToggleSubscript(); break;
    case kColor: text_->SetSelectionColor(currentColor_); break;
    case kColorSelector: {
      wxColourData data;
      // The colour is packed as 0xRRGGBB: 0xFF8000 unpacks to red 255, green 128, blue 0. The
      // result of the dialog is packed the same way below.
      data.SetColour(wxColour((currentColor_ >> 16) & 0xFF, (currentColor_ >> 8) & 0xFF, currentColor_ & 0xFF));
      wxColourDialog dialog(this, &data);
      if (dialog.ShowModal() == wxID_OK) {
        const wxColour c = dialog.GetColourData().GetColour();
        OnColorChosen((static_cast<std::uint32_t>(c.Red()) << 16) | (c.Green() << 8) | c.Blue());
      }
      break;
    }
    case kInsertLink: OnInsertLink(); break;
    case kInsertPicture: OnInsertPicture(); break;
    case kSaveAndClose:
      // A save that did not store keeps the dialog open with the note.
      if (!SaveNote()) break;
      // SaveNote has just cleared the modified flag, so a CanLeaveNote call during the close
      // returns true without asking.
      if (auto* dialog = dynamic_cast<wxTopLevelWindow*>(GetParent())) dialog->Close();
      break;
    case kZoom: OnZoom(); break;
    // Foreign commands are passed on and return at once, so they do not pull the focus into the
    // note text.
    default: event.Skip(); return;
  }
  // Toolbar use takes the focus away; giving it back lets the user go on typing.
  text_->SetFocus();
}

void CNoteWnd::OnColorChosen(std::uint32_t color) {
  currentColor_ = color;
  text_->SetSelectionColor(color);
  ShowColor();
}

void CNoteWnd::ShowColor() {
  colorSwatch_->SetBackgroundColour(wxColour((currentColor_ >> 16) & 0xFF, (currentColor_ >> 8) & 0xFF, currentColor_ & 0xFF));
  colorSwatch_->Refresh();
}

void CNoteWnd::OnBoxChanged(wxCommandEvent& event) {
  if (event.GetId() != kFontBox && event.GetId() != kSizeBox) {
    event.Skip();
    return;
  }
  // A change in either box applies both the face and the size to the selection. Freezing holds
  // back painting until both are set.
  text_->Freeze();
  if (fontBox_->GetSelection() != wxNOT_FOUND) text_->SetSelectionFace(fontBox_->GetStringSelection().utf8_string());
  // The size follows from the position in the box: 中 is at index 2, so (2 + 1) * 10 sets 30.
  if (sizeBox_->GetSelection() != wxNOT_FOUND) text_->SetSelectionSize((sizeBox_->GetSelection() + 1) * kPointsPerSizeStep);
  text_->Thaw();
  text_->Refresh();
}

// The hook sees keys before the text control does. Ctrl+S is not skipped, so it saves and goes no
// further; other keys pass on.
void CNoteWnd::OnCharHook(wxKeyEvent& event) {
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'S') {
    SaveNote();
    return;
  }
  event.Skip();
}

void CNoteWnd::OnInsertLink() {
  // The selected text is offered as the shown text. If the selection holds a link field, only the
  // text after the field's address is offered.
  CNoteInsertLinkDlg dialog(this, LinkTextOfSelection(text_->GetStringSelection().utf8_string()));
  if (dialog.ShowModal() != wxID_OK) return;
  InsertLink(dialog.GetTarget(), dialog.GetShownText());
}

void CNoteWnd::InsertLink(const std::string& target, const std::string& text) {
  text_->InsertRtf(BuildHyperlinkRtf(target, text));
}

void CNoteWnd::OnInsertPicture() {
  wxFileDialog dialog(this, wxEmptyString, wxEmptyString, wxEmptyString,
                      Text("所有图像文件|*.bmp;*.jpg;*.gif|位图文件(*.bmp)|*.bmp|JPEG 文件 (*.jpg)|*.jpg|GIF 文件 (*.gif)|*.gif"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  InsertPictureFile(dialog.GetPath().utf8_string());
}

void CNoteWnd::InsertPictureFile(const std::string& path) {
  wxImage image;
  {
    // Silences wxWidgets' own load errors, so the user sees only the message below. The block ends
    // the silence before that message is shown.
    wxLogNull quiet;
    image.LoadFile(wxString::FromUTF8(path));
  }
  if (!image.IsOk()) {
    ShowMessageBox({}, "加载图片文件时出现问题。", {}, this, kCaptionMessage, MB_OK | MB_ICONWARNING);
    return;
  }
  // The selection is removed only once the image has loaded, so an unreadable file costs the user
  // no text.
  if (text_->HasSelection()) text_->DeleteSelection();
  // The picture is kept in the note as PNG, whatever format the file had.
  text_->WriteImage(image, wxBITMAP_TYPE_PNG);
}

void CNoteWnd::OnZoom() {
  // Outside the detail tabs no such ancestor exists and the command does nothing.
  if (auto* tabs = Ancestor<CLowRightTabsView>(this)) tabs->GetPageFrame()->OnZoomRecordPane();
}
