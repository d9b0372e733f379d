#pragma once
// The record editor's decisions, without a window: which record is shown or
// waits, what the page is loaded from, when a record is marked read, what a
// save, a flush, a refresh or leaving the record does, and the page's calls.
// CEditHtmView carries out what needs a window through IEditHtmViewHost;
// tests drive this class with a control and a host of their own.
//
// Failures the user caused (a save, a page call) are reported once, here, at
// the catch site (logged and shown over the error owner), and the view stays
// as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "Folivex/recordview/editor/EditorPageRules.h"
#include "Platform/ComPtr.h"

struct ILIRecord;
class IHtmlEditorControl;
class wxWindow;

// An entry of the field combo: the caption shown and the field it scrolls to.
struct EditorBookmark {
  std::string name;
  std::string sid;
  friend bool operator==(const EditorBookmark&, const EditorBookmark&) = default;
};

// What the view does for the controller.
class IEditHtmViewHost {
 public:
  virtual ~IEditHtmViewHost() = default;

  // Whether the view is shown (a record handed over while hidden waits).
  virtual bool IsViewShown() = 0;
  // The save question `question` names (LeaveRecordQuestion: "是否保存您正在
  // 编辑的内容？", or "题录文件已经改变，是否保存？" for a record change and
  // the close): IDYES, IDNO or IDCANCEL.
  virtual int AskSave(int question) = 0;
  // Timer 1 of the reading mark; StartReadMarkTimer replaces a running one.
  virtual void StartReadMarkTimer(int milliseconds) = 0;
  virtual void StopReadMarkTimer() = 0;
  // The page frame's current record id (a new record got its LIID).
  virtual void SetCurrentRecordId(std::int32_t id) = 0;
  // The field combo's entries (empty clears it); the entry that begins with
  // `chosenText` (the one chosen last) is selected when there is one.
  virtual void SetBookmarks(const std::vector<EditorBookmark>& bookmarks, const std::string& chosenText) = 0;
  // The display-field menu of the page's type, and showing it at the mouse.
  virtual void SetDisplayFieldMenu(const EditorCommandRules::DisplayFieldMenu& menu) = 0;
  virtual void ShowDisplayFieldMenu() = 0;
  // Copies the file of a new kept attachment before a save's transaction
  // (EditorSaveContext::keepFile); empty: the engine copies it in the save.
  virtual std::function<std::optional<std::string>(const std::string&)> AttachmentFileKeeper() { return {}; }
  // Gives the page the keyboard: a new record's first keys go to its title,
  // not to the list the user clicked "新建" over.
  virtual void FocusPage() {}
  // The keys the user types while a new record's page loads: the page takes
  // the keyboard at once and keeps them until ReleasePageKeys gives them to
  // it, in the order typed.
  virtual void HoldPageKeys() {}
  virtual void ReleasePageKeys() {}
};

class CEditHtmController {
 public:
  CEditHtmController(IHtmlEditorControl* control, IEditHtmViewHost& host);
  ~CEditHtmController();

  // The window failure boxes open over (null: the application's).
  void SetErrorOwner(wxWindow* owner) { errorOwner_ = owner; }

  ILIRecord* GetCurrentRecord() const { return current_.Get(); }
  ILIRecord* GetPendingRecord() const { return pending_ ? pendingRecord_.Get() : nullptr; }
  bool HasPendingRecord() const { return pending_; }
  // 0 for none or a new record, else the LIID.
  std::int32_t GetCurrentRecordId() const;
  // WM_GET_SHOWN_RECORD_ID: the waiting record when one waits, else the
  // current one.
  std::int32_t GetShownRecordId() const;
  const std::string& GetPageAddress() const { return pageAddress_; }

  // Shows the blank page (the view's creation).
  void ShowBlank();
  // WM_LOAD_RECORD: with `defer` the record waits until the view is shown.
  void LoadRecord(ILIRecord* record, bool defer);
  // The view became visible: a waiting record is shown.
  void OnShown();
  // The current database is closing: its record goes.
  void OnDatabaseClosing();
  // Fills the control's record data from `record`, which becomes current.
  void LoadRecordData(ILIRecord* record);

  // The page's events.
  void OnLoadComplete();
  void OnSave(bool commit);
  void OnReadMarkTimer();

  // Command 5100 (also Ctrl+S). True when the record was stored.
  bool OnSaveRecord();
  // 5100 is enabled exactly while the page holds changes.
  bool CanSaveRecord() const;
  // WM_CAN_LEAVE_RECORD, asking `question`: 1 go on (the change was stored or
  // dropped), 0 stay (cancelled, or the save did not store: the change stays
  // in the page and the failure was shown).
  int CanLeaveRecord(int question = 0);
  // WM_FLUSH_RECORD_EDITS, command 33216 / WM_REFRESH_RECORD_VIEW,
  // WM_RELOAD_RECORD (-1 without a record), command 5008.
  void FlushEdits();
  void Refresh();
  int ReloadFromDatabase();
  void FindReplace();
  // For the notes pane: the record's LIID, 0 when the record is not stored
  // yet, or INoteEditorLink::kSaveFailed when the save failed (reported).
  std::int32_t SaveNote(ILIRecord* record, const std::string& text, const std::string& fmtText);

  // The page's other calls, arguments as the page sent them.
  void InitTemplate(const std::string& typeGuid);
  void ChangeTemplate(const std::string& typeGuid);
  void SetBookmark(const std::string& itemIds);
  void LeftPopMenu();
  // The field combo's choice `index`.
  void GotoBookmark(int index);

  void SetWordNotifyFlag(int flag) { wordNotifyFlag_ = flag; }
  int GetWordNotifyFlag() const { return wordNotifyFlag_; }
  const std::string& GetTypeGuid() const { return typeGuid_; }
  bool IsDictionaryMode() const { return dictionaryMode_; }
  void SetDictionaryMode(bool on) { dictionaryMode_ = on; }
  bool IsWebTranslationMode() const { return webTranslationMode_; }
  void SetWebTranslationMode(bool on) { webTranslationMode_ = on; }
  const std::vector<EditorBookmark>& GetBookmarks() const { return bookmarks_; }

 private:
  void Navigate(const std::string& url);
  void ForgetPage();
  bool SaveRecord(bool commit);
  IHtmlEditorControl& Control() const;

  IHtmlEditorControl* control_;
  IEditHtmViewHost& host_;
  wxWindow* errorOwner_ = nullptr;
  CComPtr<ILIRecord> current_;
  CComPtr<ILIRecord> pendingRecord_;
  bool pending_ = false;
  int wordNotifyFlag_ = 0;
  std::string pageAddress_;
  std::string typeGuid_;
  bool dictionaryMode_ = false;
  bool webTranslationMode_ = false;
  std::vector<EditorBookmark> bookmarks_;
  std::string bookmarkText_;
  // Set by a committed save inside the control's Save call.
  bool lastSaveStored_ = false;
};
