/*
 * Shows the current record as a page in an embedded browser. Record messages and the show event
 * lead to OnRecordChanged, which makes the record current_ or parks it in pendingRecord_.
 * ShowRecord then chooses between a blank page, a stored snapshot and the formatted page, and the
 * private Navigate sets policy and font before it loads the address. The toolbar boxes belong to
 * the frame and arrive through SetBoxes after construction.
 */
#include "Folivex/recordview/pane/FormatView.h"

#include <cstdio>

#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "FolIO/ICitManager.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/pages/LIFrameRecordChange.h"
#include "Folivex/recordview/pages/LiveObjectTable.h"
#include "Folivex/recordview/pages/OutputFormatChoice.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/SnapshotList.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "SRC/ParseURL.h"
#include "SRC/VariantToString.h"

namespace {

constexpr const char* kFontKey = "FORMATVIEW";
constexpr const char* kOlderWebPageType = "{041D4F77-279E-4406-0000-4388361B9CFF}";
constexpr const char* kWebPageType = "{041D4F77-279E-4405-0001-4388361B9CFF}";

// The font's points as pixels of this screen, as the pages' sizes are given.
int ScreenPixels(int points) { return (points * wxScreenDC().GetPPI().y + 36) / 72; }

// The view's font over every page it shows, as a style sheet of the view:
// it holds on pages that run no script. The name is a CSS string whose
// quotes, backslashes and control characters are escaped, so that it cannot
// end the string or the rule.
std::string FontStyle(const std::string& name, int pixels) {
  std::string literal = "\"";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // A quote becomes \22 and a space; the space ends the hex number, so a following digit or
    // letter a to f is not read as part of it. Bytes from 0x80 up pass unchanged, which keeps a
    // Chinese face name in UTF-8 whole.
    if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '{' || c == '}' || byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%x ", byte);
      literal += escaped;
    } else {
      literal += c;
    }
  }
  literal += "\"";
  // !important lets the view's font win over the page's own rule for body.
  return "body { font-family: " + literal + ", \"WenQuanYi Zen Hei\", sans-serif !important; font-size: " +
         std::to_string(pixels) + "px !important; }";
}

// Read from the settings on each call: the name and size handlers change one field of the stored
// font and write both back, so a stale copy would undo the other's change.
tagFontInfo ViewFont() {
  tagFontInfo font;
  GetOperateConfig().GetFontInfo(kFontKey, font);
  return font;
}

std::int32_t KindOf(ILIAdjunct* adjunct) {
  std::int32_t tag = 0;
  ThrowIfFailed(adjunct->GetKind(&tag), ILIAdjunct::kIID);
  return tag & kAdjunctKindMask;
}

std::string LinkOf(ILIAdjunct* adjunct) {
  std::string link;
  ThrowIfFailed(adjunct->GetLink(&link), ILIAdjunct::kIID);
  return link;
}

}  // namespace

// messages_ is the last member of the class, so it is built after, and destroyed before, the
// fields that OnMessage uses.
CFormatView::CFormatView(CLIFrameWnd* frame, wxWindowID id)
    : CDHTMLCtrl(frame, id),
      frame_(frame),
      messages_(this, WindowNumbers::FormatView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetAllowContextMenu(false);
  SetKeepDefaultDownload(true);
  SetShowScrollBars(true);
  SetContextMenuHandler([this] { ShowContextMenu(); });
  findBox_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  findBox_->SetHint(wxString::FromUTF8("查找"));
  findBox_->Hide();
  GetSizer()->Prepend(findBox_, 0, wxEXPAND);
  findBox_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (GetWebView()) GetWebView()->Find(findBox_->GetValue());
  });
  // The hook sees Escape before the box does. Other keys must be skipped, or typing would not
  // reach the box.
  findBox_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      CloseFindBar();
    else
      event.Skip();
  });
  Bind(wxEVT_SHOW, &CFormatView::OnShowWindow, this);
  wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'F', kFind}};
  SetAcceleratorTable(wxAcceleratorTable(1, keys));
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    if (!HandleCommand(event.GetId())) event.Skip();
  });
  shownUrl_ = "about:blank";
}

// Withdraws the shown record from the live object table, as OnRecordChanged does when another
// record takes its place.
CFormatView::~CFormatView() {
  if (current_) CLiveObjectTable::Instance().Revoke(current_);
}

// All three boxes must exist, since they are bound here. The formats box should already be filled
// and selected: its entry is remembered as the one to return to when choosing another format is
// cancelled.
void CFormatView::SetBoxes(wxComboBox* formats, wxComboBox* fontNames, wxComboBox* fontSizes) {
  formatBox_ = formats;
  fontNameBox_ = fontNames;
  fontSizeBox_ = fontSizes;
  formatBox_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFormatSelected(); });
  fontNameBox_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFontNameChanged(); });
  fontSizeBox_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFontSizeChanged(); });
  lastFormatEntry_ = formatBox_->GetSelection();
}

LRESULT CFormatView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RecordViewMessages::WM_LOAD_RECORD) {
    // The sender casts the record to IUnknown before it becomes a number, so it must be read back
    // as IUnknown and then asked for ILIRecord.
    CComQIPtr<ILIRecord> record(reinterpret_cast<IUnknown*>(wParam));
    OnRecordChanged(record, lParam != 0);
  } else if (message == LibraryMessages::WM_RECORD_SAVED) {
    // The message's arguments are not looked at: a save of whichever record reloads the one shown
    // here.
    OnRefreshRecord();
  }
  return 0;
}

void CFormatView::OnShowWindow(wxShowEvent& event) {
  event.Skip();
  if (event.IsShown() && pending_) {
    // OnRecordChanged clears pendingRecord_, so a reference of its own carries the record through
    // the call. A null record can wait too, which is why pending_ and not the pointer is tested.
    CComPtr<ILIRecord> record = pendingRecord_;
    OnRecordChanged(record, true);
  }
}

void CFormatView::OnRecordChanged(ILIRecord* record, bool showHidden) {
  // IsShown() is the window's own flag, so a view inside a hidden parent still loads at once; a
  // view hidden itself keeps the record waiting.
  if (IsShownOnScreen() || IsShown() || showHidden) {
    CComPtr<ILIRecord> next(record);
    // Loading the same record again keeps its table entry; only a change of record revokes the old
    // one, while current_ still points to it.
    if (current_ && current_.Get() != record) CLiveObjectTable::Instance().Revoke(current_);
    current_ = next;
    pendingRecord_ = nullptr;
    pending_ = false;
    ShowRecord();
  } else {
    pendingRecord_ = record;
    pending_ = true;
  }
}

void CFormatView::Navigate(const std::string& url, const CWebPagePolicy& policy) {
  shownUrl_ = url;
  // Policy and style are set before the load so that they hold for the new page, and on every
  // call, so that a snapshot's policy does not linger on the next formatted page.
  SetPolicy(policy);
  ApplyFont();
  CDHTMLCtrl::Navigate(wxString::FromUTF8(url));
}

// Needs a non-null current_. True means the pane is taken, even when the pack is empty and a blank
// page shows; false sends ShowRecord on to the formatted page.
bool CFormatView::ShowSnapshot() {
  if (const std::optional<std::string> pack = SnapshotPackOf(current_)) {
    // A saved web page is an outside page: none of its script runs.
    Navigate(PackHasContent(*pack) ? BuildNetIdUrl(*pack) : "about:blank", CWebPagePolicy::OutsidePages());
    return true;
  }
  Variant type;
  ThrowIfFailed(current_->GetField(Variant(std::int32_t{6}), &type), ILIRecord::kIID);
  // Showing a record can thus write to it. The stored type changes only when the record has no
  // attachments at all, and once changed it no longer matches here.
  if (VariantToString(type) == kOlderWebPageType && RecordAttachments(current_).empty()) {
    // An older saved page without its snapshot is an ordinary web page.
    ThrowIfFailed(current_->PutField(Variant(std::int32_t{6}), Variant(kWebPageType)), ILIRecord::kIID);
    ThrowIfFailed(current_->Save(), ILIRecord::kIID);
  }
  return false;
}

void CFormatView::ShowRecord() {
  if (!current_) {
    Navigate("about:blank");
    return;
  }
  if (ShowSnapshot()) return;
  // Without a selected format the page shown before stays.
  if (!formatBox_ || formatBox_->GetSelection() == wxNOT_FOUND) return;
  const std::string name = formatBox_->GetStringSelection().utf8_string();
  const GUID format = frame_->Formats().FormatIdOf(name);
  Navigate(BuildFormatRecordUrl(current_, FormatGuid(format)));
}

void CFormatView::OnFormatSelected() {
  if (!formatBox_ || formatBox_->GetSelection() == wxNOT_FOUND) return;
  const std::string name = formatBox_->GetStringSelection().utf8_string();
  if (name != COutputFormatChoice::kChooseOther) {
    frame_->Formats().SetCurrentFormatByName(name);
    lastFormatEntry_ = formatBox_->GetSelection();
    ShowRecord();
    return;
  }
  CComPtr<ICitManager> citations = GetSysManager()->m_pCitManager;
  GUID chosen = GUID_NULL;
  CComPtr<ICitFormat> format;
  // Anything but S_OK counts as no choice; format then stays null and the box goes back to its
  // former entry.
  if (citations && citations->ChooseFormat(kChooseAnyFormat, &chosen) == S_OK)
    citations->GetFormatById(chosen, &format);
  std::string formatName;
  if (!format || FAILED(format->GetName(&formatName))) {
    // The box already displays the "choose other" entry. With entry 2 in use before, a cancelled
    // choice selects 2 again; SetSelection sends no event, so this handler does not run twice.
    formatBox_->SetSelection(lastFormatEntry_);
    return;
  }
  frame_->SelectOutputFormat(formatName, chosen);
  // Read after the frame's call, which may have inserted a new entry and selected it.
  lastFormatEntry_ = formatBox_->GetSelection();
  ShowRecord();
}

void CFormatView::ApplyFont() {
  const tagFontInfo font = ViewFont();
  // Without a saved name the style is empty and the saved size is not applied either. At 96 pixels
  // an inch, 10 points give (960 + 36) / 72 = 13 pixels; the 36 rounds to the nearest.
  SetUserStyle(font.Name.empty() ? std::string() : FontStyle(font.Name, ScreenPixels(font.Size)));
}

void CFormatView::OnFontNameChanged() {
  if (!fontNameBox_ || fontNameBox_->GetSelection() == wxNOT_FOUND) return;
  tagFontInfo font = ViewFont();
  font.Name = fontNameBox_->GetStringSelection().utf8_string();
  GetOperateConfig().SetFontInfo(kFontKey, font);
  ApplyFont();
}

void CFormatView::OnFontSizeChanged() {
  if (!fontSizeBox_ || fontSizeBox_->GetSelection() == wxNOT_FOUND) return;
  long size = 0;
  if (!fontSizeBox_->GetStringSelection().ToLong(&size) || size <= 0) return;
  tagFontInfo font = ViewFont();
  font.Size = static_cast<int>(size);
  GetOperateConfig().SetFontInfo(kFontKey, font);
  ApplyFont();
}

void CFormatView::OnFind() {
  CUseHabit::Instance().RecordUse("FindReplace");
  findBox_->Show();
  Layout();
  findBox_->SetFocus();
  // The earlier search text is selected so that typing replaces it.
  findBox_->SelectAll();
}

void CFormatView::CloseFindBar() {
  findBox_->Hide();
  Layout();
  if (GetWebView()) GetWebView()->SetFocus();
}

void CFormatView::OnSelectAll() {
  if (GetWebView()) GetWebView()->SelectAll();
}

void CFormatView::OnCopy() {
  if (GetWebView()) GetWebView()->Copy();
}

void CFormatView::OnOpenWebAddress() {
  if (!current_) return;
  // The first link attachment decides: if it is not a web address nothing opens, and later links
  // are not tried.
  for (const CComPtr<ILIAdjunct>& adjunct : RecordAttachments(current_)) {
    if (KindOf(adjunct) != kAdjunctLink) continue;
    const std::string address = LinkOf(adjunct);
    // Only web addresses: a link may name any file or program.
    if (IsWebAddress(address))
      wxLaunchDefaultBrowser(wxString::FromUTF8(address));
    return;
  }
}

// True means the command belongs to this view, even if it had nothing to act on, such as no
// current record.
bool CFormatView::HandleCommand(int id) {
  switch (id) {
    case kFind:
      OnFind();
      return true;
    case kCopy:
      OnCopy();
      return true;
    case kSelectAll:
      OnSelectAll();
      return true;
    case kOpenWebAddress:
      OnOpenWebAddress();
      return true;
    default:
      return false;
  }
}

void CFormatView::ShowContextMenu() {
  // Menu items take numbers below 32768: the toolkit's own stand for the
  // two commands.
  wxMenu menu;
  menu.Append(wxID_COPY, wxString::FromUTF8("复制"));
  menu.Append(wxID_SELECTALL, wxString::FromUTF8("全选"));
  // A menu closed without a choice returns wxID_NONE, which matches neither command.
  const int chosen = GetPopupMenuSelectionFromUser(menu);
  if (chosen == wxID_COPY) HandleCommand(kCopy);
  if (chosen == wxID_SELECTALL) HandleCommand(kSelectAll);
}
