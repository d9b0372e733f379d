#pragma once
// CRichEditCtrlEx: the text control of the note editor. The note's stored
// form is RTF, which the toolkit's rich text control neither reads nor
// writes: LoadText and SaveText go through our RTF reader and writer
// (RichTextNote.h). Beside that: the character formats of the selection,
// links that open with Ctrl and a click (a plain click only shows how),
// a small context menu, and copying as plain text.

#include <functional>
#include <string>

#include <wx/richtext/richtextctrl.h>

class CRichEditCtrlEx : public wxRichTextCtrl {
 public:
  // Menu commands; 57635 (cut) is above what toolkit menus take, so cut
  // uses the toolkit's own id.
  static constexpr int kCopy = 3022;
  static constexpr int kPaste = 3023;
  static constexpr int kOpenLink = 3026;
  static constexpr int kCut = wxID_CUT;

  CRichEditCtrlEx(wxWindow* parent, wxWindowID id);

  // Replaces the whole content: RTF when the text begins with "{\rtf" in
  // any letter case, else plain text.
  void LoadText(const std::string& text);
  // The content as RTF or as plain text (paragraphs joined by "\n").
  std::string SaveText(bool rtf) const;
  void ClearAll();
  // RTF inserted at the selection, replacing it; one undo step.
  void InsertRtf(const std::string& rtf);

  // When the attribute is the same over the whole selection it is flipped,
  // otherwise switched on. Superscript and subscript exclude each other.
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void ToggleSuperscript();
  void ToggleSubscript();
  void SetSelectionSize(int points);
  // The first 31 characters of the name.
  void SetSelectionFace(const std::string& face);
  // 0xRRGGBB.
  void SetSelectionColor(std::uint32_t color);

  // The selection as plain text on the clipboard; an empty selection
  // leaves the clipboard alone.
  void CopyAsText();

  // Opens a link's address (the default opens nothing); Ctrl+click and the
  // menu's "打开链接" call it.
  void SetLinkOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
  // The link at a text position, empty when none.
  std::string LinkAt(long position) const;
  const std::string& GetTipText() const { return tipText_; }
  const std::string& GetMenuLink() const { return menuLink_; }
  // The popup the context menu shows: "NOTE" or, over a link, "NOTE_LINK".
  wxMenu* CreateContextMenu() const;

 private:
  void ToggleScript(int effect);
  void ApplyToSelection(const wxRichTextAttr& attr);
  void SetTipText(const std::string& text);
  std::string LinkUnder(const wxPoint& point) const;
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnMenu(wxCommandEvent& event);

  std::function<void(const std::string&)> opener_;
  std::string menuLink_;
  std::string tipText_;
};
