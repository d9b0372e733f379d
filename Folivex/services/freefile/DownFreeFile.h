#pragma once
// CDownFreeFile: fetches the full texts (PDF files) that the attachment
// links of literature records point to and stores each as an attachment of
// its record, captioned "全文文件". It is the work of the free full-text
// dialog (CDownFreeFileDlg), and it runs without the dialog for the
// background full-text download, one record at a time (IFreeFileDownload).
//
// Two modes. List mode: every full-text link of the listed records is
// tried, a record's links in stored order; a link whose first try (pass 0)
// gives nothing is tried again (pass 1) once the record's other links have
// had their turn, and a record stops at its first PDF. Single-link mode: one
// link of one record, pass 0 and at once pass 1. Before the links, a CNKI
// pass fetches the PDF of CNKI record pages itself (list mode without the
// dialog, and the single link with it).
//
// The download function (the search plug-in's export, else the program's
// own DownloadPdfDirect) writes each try into a new file of a private
// folder; only a file that begins with "%PDF" is stored.
//
// Stop and skip: "中止" sets the stop flag (the loops end at the next link)
// and the stop event (the running call gives up); "跳过当前链接" sets the
// skip flag and the stop event, which is cleared again after that call. In
// list mode the event otherwise stays set once set, so a run stopped by the
// event alone (the background task's cancel) fails every later call at once
// and ends soon; in single-link mode it is cleared after each call. Nothing
// is ever killed: a run that outlasts its owner goes on with the state it
// shares, and its thread is let go.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "SRC/FreeFileDownload.h"

class CBackupThread;
struct FreeFileRun;

// What the dialog shows of a run. Called on the run's thread; the window
// passes each call on to its own thread.
class IDownFreeFileView {
 public:
  virtual ~IDownFreeFileView() = default;
  // The list run's row count: the progress range, and the skip button from
  // two rows on.
  virtual void ShowRowCount(int rows) = 0;
  // The row being tried, counted from 1.
  virtual void ShowRow(int row) = 0;
  virtual void ShowText(const std::string& text) = 0;
  // The text of a failure that ended the run.
  virtual void ShowFailure(const std::string& text) = 0;
  // The run has ended (its last call).
  virtual void ShowDone() = 0;
};

class CDownFreeFile final : public IFreeFileDownload {
 public:
  enum Mode { kListMode = 0, kLinkMode = 1 };
  // How a single-link run with the dialog ends.
  enum LinkOutcome { kNoMessage = 0, kStored = 1, kNotStored = 2 };

  // List mode over the record id text ("12" or "12,15,7"); `freeOnly` tries
  // only the free full-text links. A null function: DownloadPdfDirect.
  CDownFreeFile(DownloadPdfFunc download, std::string ids, bool freeOnly);
  // Single-link mode.
  CDownFreeFile(DownloadPdfFunc download, std::int32_t recordId, std::int32_t accessNumber, std::string link,
                std::string linkTitle);
  // Lets a thread that has not ended go; it ends on its own.
  ~CDownFreeFile() override;
  CDownFreeFile(const CDownFreeFile&) = delete;
  CDownFreeFile& operator=(const CDownFreeFile&) = delete;

  // IFreeFileDownload: the run without the dialog (WorkerThreadProc); a
  // single link gets its two passes only, without the CNKI pass and texts.
  void StartThread() override;
  void WaitForThread() override;
  int GetDownloadedCount() override;
  std::vector<std::string> GetFailures() override;
  // Signals the stop event alone, as the background task's cancel does.
  void Stop() override;

  // The run with the dialog (DialogThreadProc), reporting to `view` until
  // DetachView.
  void StartDialogThread(IDownFreeFileView* view);
  // The window goes: later reports of the run are dropped.
  void DetachView();
  // "中止": the stop flag and the stop event.
  void RequestStop();
  // "跳过当前链接": the skip flag and the stop event; the running call only.
  void RequestSkip();
  // Ready once the run has ended; never ready before a start.
  std::shared_future<void> Done() const;

  Mode GetMode() const;
  bool IsStopRequested() const;
  LinkOutcome GetLinkOutcome() const;
  std::int32_t GetRecordId() const;

 private:
  void Start(void (FreeFileRun::*body)());

  std::shared_ptr<FreeFileRun> run_;
  std::unique_ptr<CBackupThread> thread_;
};
