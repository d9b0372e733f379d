#pragma once
// What the literature page frame does when the current record changes
// (WM_RECORD_CHANGED): offer unsaved edits (the editor's, then the note
// dialog's) for saving before anything moves, fetch the record,
// choose the pane and the toolbar controls that fit it, and hand it to both
// views. The frame window carries the steps out (ILIFramePanes); this class
// decides them, so they are tested without a display.
//
//   CLIFrameRecordChange change(panes);
//   return change.OnRecordChanged(request);   // 0 refuses: the sender keeps its record

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ComPtr.h"
#include "Platform/WindowMessages.h"

struct ILIAdjunct;
struct ILIRecord;
struct RecordChangeRequest;

// The frame's windows as the record change drives them.
class ILIFramePanes {
 public:
  virtual ~ILIFramePanes() = default;
  // The current toolbar and view are made visible again.
  virtual void ShowCurrentPane() = 0;
  virtual void RestoreTabs() = 0;
  // The editor's changed record offered for saving ("题录文件已经改变，是否
  // 保存？", 是/否/取消): true when leaving it loses nothing (unchanged,
  // stored, or dropped by the user), false when the user cancelled or the
  // save did not store.
  virtual bool CanLeaveEditorRecord() = 0;
  // The note dialog's changed note offered for saving the same way
  // ("笔记内容已经改变，是否保存？"): the list moves the dialog to the new
  // record, so it is asked before anything moves, as the editor is.
  virtual bool CanLeaveNoteDialog() = 0;
  // 0 the editor, 1 the format preview.
  virtual void ShowPane(int index) = 0;
  virtual bool IsFormatPaneShown() const = 0;
  // A saved web page with its snapshot offers only "访问原始网页地址" and "缩放显示" on the
  // format toolbar; any other record the format controls.
  virtual void ShowWebPageControls(bool webPage) = 0;
  // Shows empty fields in the editor (the setting turns on) and gives the
  // toggle button its "hide" id.
  virtual void TurnEmptyFieldsOn() = 0;
  virtual void EnableRecordControls() = 0;
  // WM_LOAD_RECORD to the editor view, then to the format view (null: no
  // record).
  virtual void LoadRecord(ILIRecord* record, bool formatPaneShown) = 0;
  // WM_SELECT_DETAIL_TAB 0 without notification to the detail tabs.
  virtual void SelectFirstDetailTab() = 0;
  virtual void RecordTabUse(int tab) = 0;
};

class CLIFrameRecordChange {
 public:
  explicit CLIFrameRecordChange(ILIFramePanes& panes) : panes_(panes) {}

  // 1 handled, 0 refused (a save prompt was cancelled, a save did not
  // store, or an unknown kind): nothing has moved, and the sender keeps its
  // record. Engine failures are thrown to the sender.
  LRESULT OnRecordChanged(const RecordChangeRequest& request);

  std::int32_t CurrentRecordId() const { return currentRecordId_; }
  void SetCurrentRecordId(std::int32_t id) { currentRecordId_ = id; }
  bool IsWebPageShown() const { return webPageShown_; }

  // The one look at "LITERATURESHOW" per run happens with the first record
  // shown; tests start a new run with this.
  static void ResetLiteratureShowCheck();

  static constexpr const char* kSavedWebPageType = "{041D4F77-279E-4406-0000-4388361B9CFF}";

 private:
  CComPtr<ILIRecord> FetchRecord(const RecordChangeRequest& request, std::int32_t recordId);
  void ShowRecord(ILIRecord* record, std::int32_t recordId);
  void CheckLiteratureShow(std::int32_t recordId);

  ILIFramePanes& panes_;
  std::int32_t currentRecordId_ = 0;
  bool webPageShown_ = false;
};

// The record id a change request names: 0 none, the LIID, or -1 for a new
// record object not stored yet; nullopt for an unknown kind. Engine
// failures are thrown.
std::optional<std::int32_t> RecordIdOfRequest(const RecordChangeRequest& request);

// The record's attachments in order. Engine failures are thrown.
std::vector<CComPtr<ILIAdjunct>> RecordAttachments(ILIRecord* record);

// The path of the snapshot pack a saved web page shows in place of its
// citation: the first attachment whose path ends in "kni", when it is a
// full-text file. Any other record, a "网页" typed by hand or imported
// among them, has none and shows its citation; the frame and the format
// view both ask here, so the toolbar and the page always agree. Engine
// failures are thrown.
std::optional<std::string> SnapshotPackOf(ILIRecord* record);
