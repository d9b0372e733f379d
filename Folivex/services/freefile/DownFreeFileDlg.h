#pragma once
// CDownFreeFileDlg ("正在下载全文，请稍候……"): the window of the free
// full-text download (CDownFreeFile). In single-link mode the record
// editor's "下载全文" shows it for one link and it says whether the full
// text arrived; in list mode it shows the rows' progress and, from two rows
// on, "跳过当前链接". "中止" (or Escape) asks, stops the run and waits a
// little for it; a run that does not end goes on alone and is let go.
// Without the rows' progress, the single link's text counts the seconds
// waited, so that a slow server still shows the work going on.

#include <cstdint>
#include <memory>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "Folivex/services/freefile/DownFreeFile.h"

class wxButton;
class wxGauge;
class wxStaticText;

class CDownFreeFileDlg : public wxDialog, private IDownFreeFileView {
 public:
  static constexpr int kTextId = 1186;
  static constexpr int kProgressId = 1187;
  static constexpr int kSkipId = 1299;
  static constexpr int kStopId = wxID_CANCEL;  // 2
  // Where the two buttons stand once the skip button shows.
  static constexpr int kStopMovedX = 80;
  static constexpr int kSkipMovedX = 180;
  // How long "中止" waits for the run before it lets it go.
  static constexpr std::uint32_t kStopWaitMs = 5000;

  // List mode.
  CDownFreeFileDlg(DownloadPdfFunc download, const std::string& ids, bool freeOnly, wxWindow* parent);
  // Single-link mode.
  CDownFreeFileDlg(DownloadPdfFunc download, std::int32_t recordId, std::int32_t accessNumber,
                   const std::string& link, const std::string& linkTitle, wxWindow* parent);
  ~CDownFreeFileDlg() override;

  int ShowModal() override;
  // The files stored by the run.
  int GetDownloadedCount() { return download_->GetDownloadedCount(); }

  void OnInitDialog();
  void OnSkipLink();
  void OnCancel();
  void OnDownloadDone();

 private:
  void Build();
  // IDownFreeFileView, called on the run's thread.
  void ShowRowCount(int rows) override;
  void ShowRow(int row) override;
  void ShowText(const std::string& text) override;
  void ShowFailure(const std::string& text) override;
  void ShowDone() override;
  void SetRowCount(int rows);
  // The run's text, and in single-link mode the seconds waited below it.
  void ShowWaitedText();

  std::unique_ptr<CDownFreeFile> download_;
  wxStaticText* text_ = nullptr;
  wxGauge* progress_ = nullptr;
  wxButton* skip_ = nullptr;
  wxButton* stop_ = nullptr;
  bool ended_ = false;
  std::string runText_;
  int waitedSeconds_ = 0;
  wxTimer waitTimer_;
};

// Installs the dialog's work as the program's free full-text download: the
// background task's factory (list mode, no window) and the record editor's
// one-link download.
void RegisterFreeFileDownload();
