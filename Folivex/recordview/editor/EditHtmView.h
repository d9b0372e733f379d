#pragma once
// CEditHtmView: the tab "题录编辑" of the literature page, the current record
// as an editable page (CHtmlEditorControl over the program's HTML view).
// Registered as window 4.
//
// The page frame hands it records (WM_LOAD_RECORD); a record handed over
// while the view is hidden waits until it is shown. The view copies the
// record into the control's record data before the page is shown and copies
// the page's values back when the user saves (Ctrl+S, command 5100). Its
// decisions (loading, saving, leaving, reading marks) are made by
// CEditHtmController, which the tests drive with a control of their own.
//
// Editing commands, the field menus and the page's insertions belong to the
// editor-commands object handed over with SetEditorCommands: the view offers
// every command and enabling question to it first.

#include <cstdint>
#include <memory>
#include <string>

#include <wx/panel.h>
#include <wx/timer.h>

#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/ListenerToken.h"
#include "Folivex/recordview/commands/IEditorCommands.h"
#include "Folivex/recordview/editor/EditHtmController.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"

struct ILIRecord;
struct IUserTable;
class CHtmlEditorControl;
class wxComboBox;
class wxKeyEvent;
class wxMenu;

class CEditHtmView : public wxPanel,
                     public IRecordEditorState,
                     private IEditHtmViewHost,
                     private IHtmlEditorExternal {
 public:
  // The control's window (the toolkit takes window ids below 32767 only).
  static constexpr wxWindowID kControlSiteId = 1003;
  static constexpr int kSaveRecord = 5100;
  static constexpr int kFindReplace = 5008;
  static constexpr int kRefresh = 33216;
  // Menu items take numbers below 32768: the display-field menu's entries
  // carry their command minus this offset (33611 becomes 30000).
  static constexpr int kDisplayMenuIdOffset = 3611;

  CEditHtmView(wxWindow* parent, wxWindowID id);
  ~CEditHtmView() override;

  // The record shown in the page (null for none); the notes and attachment
  // panes read it.
  ILIRecord* GetCurrentRecord() const;
  // 0 when no record is shown or the shown one is not stored yet, else its
  // LIID.
  std::int32_t GetCurrentRecordId() const override;
  IHtmlEditorControl* GetControl() const;
  bool IsModified() const override;
  void SetModified(bool modified);
  // Stores the note of `record` for the notes pane: the record's LIID, 0
  // when there is no record or one not stored yet; a failure is reported and
  // answers INoteEditorLink::kSaveFailed.
  std::int32_t SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText);
  // Copied from the show request that made the list show the record: a
  // committed save then tells the word processor.
  void SetWordNotifyFlag(int flag) override;
  // The browser's version for the usage record: empty here.
  std::string GetBrowserVersion() const { return {}; }

  void OnSaveRecord();
  void OnRefresh();
  void OnFindReplace();

  // The object that carries out the editing commands and the page's menu and
  // insertion calls; the view owns it.
  void SetEditorCommands(std::unique_ptr<IEditorCommands> commands);
  IEditorCommands* GetEditorCommands() const { return commands_.get(); }

  // The literature type of the page (set when the page reports it).
  const std::string& GetTypeGuid() const;
  // The display-field menu the page's left menu shows (entries 33611 + field
  // index, "更多...", 33711 and, for one type, 33717), with the ids offset
  // by kDisplayMenuIdOffset.
  wxMenu* GetDisplayFieldMenu() const { return displayFieldMenu_.get(); }
  // A dictionary or web translation of the English text is shown in the page;
  // loading another page clears both.
  bool IsDictionaryMode() const;
  void SetDictionaryMode(bool on);
  bool IsWebTranslationMode() const;
  void SetWebTranslationMode(bool on);

  // The page frame's field combo (1090), font-size (1095) and font-name
  // (1094) boxes.
  void SetBoxes(wxComboBox* field, wxComboBox* fontSize, wxComboBox* fontName);
  wxComboBox* GetFontSizeBox() const { return fontSizeBox_; }
  wxComboBox* GetFontNameBox() const { return fontNameBox_; }

  // A key aimed at the page's browser, offered here before the browser gets
  // it: true when the view took it (Ctrl+S).
  bool PreTranslateKey(const wxKeyEvent& event);
  // The same for a key the window-message layer carries: Ctrl+S saves.
  bool PreTranslateKey(int keyCode, bool controlDown);

  // For commands of the view's tool bars and menus that arrive as window
  // events; answers whether the view (or its editor-commands object) took
  // it.
  bool HandleCommand(int id);
  // The state of a command the view or its editor-commands object owns;
  // nullopt for others.
  std::optional<EditorCommandState> GetCommandState(int id);

  CEditHtmController& Controller() { return *controller_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnUpdateCommand(int id);
  void OnDatabaseClosing(IUserTable* database);
  void OnFieldBoxChosen();

  // IEditHtmViewHost
  bool IsViewShown() override { return IsShown(); }
  int AskSave(int question) override;
  void StartReadMarkTimer(int milliseconds) override;
  void StopReadMarkTimer() override;
  void SetCurrentRecordId(std::int32_t id) override;
  void SetBookmarks(const std::vector<EditorBookmark>& bookmarks, const std::string& chosenText) override;
  void SetDisplayFieldMenu(const EditorCommandRules::DisplayFieldMenu& menu) override;
  void ShowDisplayFieldMenu() override;
  std::function<std::optional<std::string>(const std::string&)> AttachmentFileKeeper() override;
  void FocusPage() override;
  void HoldPageKeys() override;
  void ReleasePageKeys() override;

  // IHtmlEditorExternal
  void OnLoadComplete() override;
  void OnSave(bool commit) override;
  void OnExternalCall(const std::string& method, const Json::Value& arguments) override;

  CHtmlEditorControl* control_ = nullptr;
  std::unique_ptr<CEditHtmController> controller_;
  std::unique_ptr<IEditorCommands> commands_;
  std::unique_ptr<wxMenu> displayFieldMenu_;
  wxComboBox* fieldBox_ = nullptr;
  wxComboBox* fontSizeBox_ = nullptr;
  wxComboBox* fontNameBox_ = nullptr;
  wxTimer readMarkTimer_;
  ListenerToken databaseToken_;
  Platform::MessageWindow messages_;
};
