#pragma once
// CNoteWnd: the note of the current record, a formatting toolbar over the
// note text (CRichEditCtrlEx). In pane mode it is the "笔记" tab of the
// record detail tabs and registers as window 24; in dialog mode it fills
// the note dialog (CNoteDlg). It reads and saves the note through the
// record editor's record (INoteEditorLink), never the database.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <wx/panel.h>

#include "Folivex/recordview/notes/INoteEditorLink.h"
#include "Platform/MessageWindow.h"

class CRichEditCtrlEx;
class wxComboBox;
class wxControl;
class wxToolBar;

class CNoteWnd : public wxPanel {
 public:
  // Toolbar commands.
  static constexpr int kSave = 12107;
  static constexpr int kSubscript = 12102;
  static constexpr int kSuperscript = 12101;
  static constexpr int kItalic = 12105;
  static constexpr int kBold = 12103;
  static constexpr int kUnderline = 12104;
  static constexpr int kInsertPicture = 1329;
  static constexpr int kInsertLink = 1331;
  static constexpr int kColor = 1332;
  static constexpr int kColorSelector = 1333;
  static constexpr int kFontBox = 1094;
  static constexpr int kSizeBox = 1095;
  static constexpr int kSaveAndClose = 3049;
  static constexpr int kZoom = 32772;
  static constexpr int kTextId = 1327;

  CNoteWnd(wxWindow* parent, wxWindowID id, bool dialogMode, std::unique_ptr<INoteEditorLink> link);

  // Shows the note of record `id` (0 none, -1 the new record the editor
  // holds) and makes that record the one saving goes to; a record that is
  // not there shows an empty note and takes no save. A changed note is not
  // offered here: OnRecordChanged and the close ask first.
  void LoadNote(std::int32_t id);
  // WM_RECORD_CHANGED: a changed note offered for saving, then the note of
  // `id`. False when the user kept the changed note (取消, or a save that
  // did not store): the note and its record stay.
  bool OnRecordChanged(std::int32_t id);
  // Into the record whose note is shown. False (with the message) when
  // that record was never stored, or when the save failed (its own message
  // has said why).
  bool SaveNote();
  // "笔记内容已经改变，是否保存？" when the note holds changes, 是/否/取消, or
  // 是/否 for a close that cannot be refused (`question`, a
  // LeaveRecordQuestion): true when leaving it loses nothing (unchanged,
  // stored, or dropped by the user), false when the user cancelled or the
  // save did not store.
  bool CanLeaveNote(WPARAM question = 0);
  bool IsModified() const { return modified_; }
  std::int32_t GetCurrentRecordId() const { return currentRecordId_; }

  void OnColorChosen(std::uint32_t color);
  void InsertPictureFile(const std::string& path);
  // Inserts the link the link dialog was confirmed with.
  void InsertLink(const std::string& target, const std::string& text);

  CRichEditCtrlEx* GetTextControl() const { return text_; }
  wxToolBar* GetToolBar() const { return toolBar_; }
  wxComboBox* GetSizeBox() const { return sizeBox_; }
  wxComboBox* GetFontBox() const { return fontBox_; }
  std::uint32_t GetCurrentColor() const { return currentColor_; }
  // The command of the last toolbar control, disabled with the save button.
  int LastToolId() const { return dialogMode_ ? kSaveAndClose : kZoom; }

 private:
  void CreateToolBar();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(wxCommandEvent& event);
  void OnBoxChanged(wxCommandEvent& event);
  void OnTextChanged();
  void OnCharHook(wxKeyEvent& event);
  void OnTabActivated();
  void OnInsertLink();
  void OnInsertPicture();
  void OnZoom();
  void ClearText();
  void SetCaption(ILIRecord* record);
  // The object the shown note is saved into: always of the record it was
  // read from. Engine failures are thrown.
  CComPtr<ILIRecord> SaveTarget();
  void EnableSaveTools(bool enable);
  void ShowColor();

  std::unique_ptr<INoteEditorLink> link_;
  wxToolBar* toolBar_ = nullptr;
  CRichEditCtrlEx* text_ = nullptr;
  wxComboBox* sizeBox_ = nullptr;
  wxComboBox* fontBox_ = nullptr;
  wxControl* colorSwatch_ = nullptr;
  bool dialogMode_;
  // The record whose note is shown, and the object it was read from (null
  // for none, or a record that is not there).
  std::int32_t currentRecordId_ = 0;
  CComPtr<ILIRecord> record_;
  bool modified_ = false;
  bool loading_ = false;
  std::uint32_t currentColor_ = 0;
  std::optional<Platform::MessageWindow> messages_;
};
