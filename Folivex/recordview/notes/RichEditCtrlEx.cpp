/*
 * Edits a formatted note in a rich text control. Loading turns RTF or plain text into an
 * RtfDocument and writes it into the control through WriteNoteDocument; saving reads the control
 * back with ReadNoteDocument. Size, face, colour and script commands build an attribute holding
 * just the change, and ApplyToSelection gives it to the selection or to the text typed next. Mouse
 * handlers look up the link under the pointer, and menuLink_ carries it from the right press to
 * the popup menu and its command.
 */
#include "Folivex/recordview/notes/RichEditCtrlEx.h"

#include <memory>

#include <wx/clipbrd.h>
#include <wx/menu.h>

#include "Folivex/recordview/notes/NoteRtfText.h"
#include "Folivex/recordview/notes/RichTextNote.h"
#include "Folivex/recordview/notes/RtfReader.h"
#include "Folivex/recordview/notes/RtfWriter.h"

namespace {

// Face names longer than this were cut by the stored format's font record.
constexpr size_t kMaxFaceLength = 31;

}  // namespace

CRichEditCtrlEx::CRichEditCtrlEx(wxWindow* parent, wxWindowID id)
    : wxRichTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                     wxRE_MULTILINE | wxVSCROLL | wxTAB_TRAVERSAL | wxWANTS_CHARS) {
  // A missing PNG handler is taken as the sign that no image handlers are set up yet. Placeholders
  // and converted pictures are encoded through PNG.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  // The cursor stays the text cursor over links: a plain click does not
  // open them.
  SetURLCursor(wxCursor(wxCURSOR_IBEAM));
  // Handlers bound here run before the toolkit control's own event table, so one that does not
  // call Skip() replaces the toolkit's behaviour for that event.
  Bind(wxEVT_LEFT_DOWN, &CRichEditCtrlEx::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CRichEditCtrlEx::OnLeftUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CRichEditCtrlEx::OnRightDown, this);
  Bind(wxEVT_CONTEXT_MENU, &CRichEditCtrlEx::OnContextMenu, this);
  Bind(wxEVT_KEY_DOWN, &CRichEditCtrlEx::OnKeyDown, this);
  Bind(wxEVT_MENU, &CRichEditCtrlEx::OnMenu, this);
}

void CRichEditCtrlEx::LoadText(const std::string& text) {
  // Undo is off while the note is built, so Undo cannot take the loaded content apart.
  // EndSuppressUndo must balance this call.
  BeginSuppressUndo();
  Clear();
  if (IsRtfText(text)) {
    WriteNoteDocument(*this, ReadRtf(text));
  } else {
    RtfDocument plain;
    size_t start = 0;
    // One turn per line: "a\r\nb" gives "a", a paragraph end, then "b". After a final "\n" the
    // last line is empty; AddText drops it, but the paragraph end before it stays.
    for (size_t end = text.find('\n'); ; end = text.find('\n', start)) {
      std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      plain.AddText(line, {});
      if (end == std::string::npos) break;
      plain.AddParagraph();
      start = end + 1;
    }
    WriteNoteDocument(*this, plain);
  }
  EndSuppressUndo();
  // Writing leaves the caret at the end, so it is moved back. DiscardEdits follows the writing, so
  // a freshly loaded note counts as unmodified.
  SetInsertionPoint(0);
  DiscardEdits();
}

std::string CRichEditCtrlEx::SaveText(bool rtf) const {
  const RtfDocument document = ReadNoteDocument(*this);
  return rtf ? WriteRtf(document) : document.PlainText();
}

void CRichEditCtrlEx::ClearAll() {
  SelectAll();
  DeleteSelection();
}

void CRichEditCtrlEx::InsertRtf(const std::string& rtf) {
  BeginBatchUndo(wxString::FromUTF8("插入"));
  // Deleting first leaves the insertion point where the selection was, which is where
  // WriteNoteDocument writes.
  if (HasSelection()) DeleteSelection();
  WriteNoteDocument(*this, ReadRtf(rtf));
  EndBatchUndo();
}

void CRichEditCtrlEx::ToggleBold() { ApplyBoldToSelection(); }
void CRichEditCtrlEx::ToggleItalic() { ApplyItalicToSelection(); }
void CRichEditCtrlEx::ToggleUnderline() { ApplyUnderlineToSelection(); }
void CRichEditCtrlEx::ToggleSuperscript() { ToggleScript(wxTEXT_ATTR_EFFECT_SUPERSCRIPT); }
void CRichEditCtrlEx::ToggleSubscript() { ToggleScript(wxTEXT_ATTR_EFFECT_SUBSCRIPT); }

void CRichEditCtrlEx::ToggleScript(int effect) {
  wxRichTextAttr probe;
  probe.SetFlags(wxTEXT_ATTR_EFFECTS);
  probe.SetTextEffectFlags(effect);
  probe.SetTextEffects(effect);
  // On over the whole selection: off; otherwise on (and the other one off).
  const bool on = HasSelection() ? HasCharacterAttributes(GetSelectionRange(), probe)
                                 : (GetDefaultStyleEx().GetTextEffects() & effect) != 0;
  wxRichTextAttr attr;
  attr.SetFlags(wxTEXT_ATTR_EFFECTS);
  // The mask names both effects, so switching superscript on also clears subscript, and a value of
  // 0 clears both. SetFlags limits the change to effects; font and colour stay.
  attr.SetTextEffectFlags(wxTEXT_ATTR_EFFECT_SUPERSCRIPT | wxTEXT_ATTR_EFFECT_SUBSCRIPT);
  attr.SetTextEffects(on ? 0 : effect);
  ApplyToSelection(attr);
}

void CRichEditCtrlEx::ApplyToSelection(const wxRichTextAttr& attr) {
  if (HasSelection()) {
    SetStyleEx(GetSelectionRange(), attr,
               wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
    return;
  }
  // No selection: what is typed next.
  wxRichTextAttr next = GetDefaultStyleEx();
  // Merged into the current default style, not put in its place: a bold chosen just before
  // survives a new colour.
  next.Apply(attr);
  SetAndShowDefaultStyle(next);
}

void CRichEditCtrlEx::SetSelectionSize(int points) {
  wxRichTextAttr attr;
  attr.SetFontPointSize(points);
  ApplyToSelection(attr);
}

void CRichEditCtrlEx::SetSelectionFace(const std::string& face) {
  wxRichTextAttr attr;
  // Left counts characters of the converted string, not UTF-8 bytes, so a Chinese name is not cut
  // inside a character.
  attr.SetFontFaceName(wxString::FromUTF8(face).Left(kMaxFaceLength));
  ApplyToSelection(attr);
}

void CRichEditCtrlEx::SetSelectionColor(std::uint32_t color) {
  wxRichTextAttr attr;
  attr.SetTextColour(wxColour((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
  ApplyToSelection(attr);
}

void CRichEditCtrlEx::CopyAsText() {
  const wxString selected = GetStringSelection();
  if (selected.empty()) return;
  wxClipboardLocker lock;
  if (!lock) return;
  // The clipboard takes ownership of the data object, so it must not be deleted here.
  wxTheClipboard->SetData(new wxTextDataObject(selected));
}

std::string CRichEditCtrlEx::LinkAt(long position) const {
  wxRichTextAttr attr;
  if (position < 0 || !const_cast<CRichEditCtrlEx*>(this)->GetStyle(position, attr) || !attr.HasURL()) return {};
  return attr.GetURL().utf8_string();
}

std::string CRichEditCtrlEx::LinkUnder(const wxPoint& point) const {
  long position = -1;
  const wxTextCtrlHitTestResult hit = HitTest(point, &position);
  // Blank space beyond a line's end gives another hit result, so a click there does not count as a
  // click on a nearby link.
  if (hit != wxTE_HT_ON_TEXT && hit != wxTE_HT_BEFORE) return {};
  return LinkAt(position);
}

void CRichEditCtrlEx::SetTipText(const std::string& text) {
  if (text == tipText_) return;
  tipText_ = text;
  if (text.empty())
    UnsetToolTip();
  else
    SetToolTip(wxString::FromUTF8(text));
}

void CRichEditCtrlEx::OnLeftDown(wxMouseEvent& event) {
  const std::string link = LinkUnder(event.GetPosition());
  if (!link.empty()) SetTipText(link + " 请按下 CTRL 键并单击以打开超链接");
  event.Skip();
}

void CRichEditCtrlEx::OnLeftUp(wxMouseEvent& event) {
  const std::string link = LinkUnder(event.GetPosition());
  if (!link.empty()) {
    if (event.ControlDown() && opener_) opener_(link);
    SetTipText({});
  }
  event.Skip();
}

void CRichEditCtrlEx::OnRightDown(wxMouseEvent& event) {
  // Remembered here because CreateContextMenu and OnMenu get no mouse position of their own.
  menuLink_ = LinkUnder(event.GetPosition());
  if (!menuLink_.empty()) SetTipText({});
  event.Skip();
}

wxMenu* CRichEditCtrlEx::CreateContextMenu() const {
  auto* menu = new wxMenu;
  if (!menuLink_.empty()) {
    // "更改链接目标" is not offered.
    menu->Append(kOpenLink, wxString::FromUTF8("打开链接"));
    return menu;
  }
  menu->Append(kCopy, wxString::FromUTF8("复制"));
  menu->Append(kCut, wxString::FromUTF8("剪切(&X)\tCtrl+X"));
  menu->Append(kPaste, wxString::FromUTF8("粘贴"));
  return menu;
}

void CRichEditCtrlEx::OnContextMenu(wxContextMenuEvent&) {
  std::unique_ptr<wxMenu> menu(CreateContextMenu());
  PopupMenu(menu.get());
  // Cleared only after the popup closes, since OnMenu needs it for kOpenLink. Left set, it would
  // make a later menu opened from the keyboard offer this old link.
  menuLink_.clear();
}

void CRichEditCtrlEx::OnMenu(wxCommandEvent& event) {
  switch (event.GetId()) {
    case kCopy:
      CopyAsText();
      return;
    case kCut:
      CopyAsText();
      if (CanDeleteSelection()) DeleteSelection();
      return;
    case kPaste:
      Paste();
      return;
    case kOpenLink:
      if (opener_ && !menuLink_.empty()) opener_(menuLink_);
      return;
    default:
      event.Skip();
  }
}

void CRichEditCtrlEx::OnKeyDown(wxKeyEvent& event) {
  // The match is exact: Ctrl+Shift+C is not taken here and goes on to the toolkit.
  if (event.GetModifiers() == wxMOD_CONTROL) {
    switch (event.GetKeyCode()) {
      case 'C':
        CopyAsText();
        return;
      case 'X':
        CopyAsText();
        if (CanDeleteSelection()) DeleteSelection();
        return;
      case 'V':
        Paste();
        return;
      case 'Z':
        Undo();
        return;
      // The rich-edit control's own format keys, which the toolkit's
      // control lacks.
      case 'B':
        ToggleBold();
        return;
      case 'I':
        ToggleItalic();
        return;
      case 'U':
        ToggleUnderline();
        return;
      default:
        break;
    }
  }
  event.Skip();
}
