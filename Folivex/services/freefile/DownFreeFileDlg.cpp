/*
 * Shows the progress of a full-text download that runs on its own thread, and turns the user's
 * answers into stop and skip requests to it. The run's reports arrive on that thread; each is
 * queued with CallAfter, so controls are touched on the window's thread alone. The dialog closes
 * either when the run reports its end or when the user confirms stopping, and ended_ lets just the
 * first of the two through. The end of the file installs the download for the background task and
 * for the record editor.
 */
#include "Folivex/services/freefile/DownFreeFileDlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"

namespace {

constexpr char kCaption[] = "正在下载全文，请稍候……";
constexpr int kClientWidth = 340;
constexpr int kMargin = 10;
const wxSize kButtonSize(80, 28);
constexpr int kTextHeight = 44;
constexpr int kProgressTop = kMargin + kTextHeight + 6;
constexpr int kProgressHeight = 18;
// The rows stack from the top: the text at 10, the gauge at 10 + 44 + 6 = 60, the buttons at 60 +
// 18 + 12 = 90. With the button height and the lower margin the client area is 90 + 28 + 10 = 128
// high.
constexpr int kButtonTop = kProgressTop + kProgressHeight + 12;

// The single link's failure with the cause the run noted for its record.
std::string LinkFailureText(const std::vector<std::string>& failures) {
  std::string text = "无法下载全文文件！";
  // Each cause takes a line of its own; with no causes noted the headline stands alone.
  for (const std::string& line : failures) text += "\n" + line;
  return text;
}

}  // namespace

CDownFreeFileDlg::CDownFreeFileDlg(DownloadPdfFunc download, const std::string& ids, bool freeOnly,
                                   wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(kCaption)),
      download_(std::make_unique<CDownFreeFile>(download, ids, freeOnly)) {
  Build();
}

CDownFreeFileDlg::CDownFreeFileDlg(DownloadPdfFunc download, std::int32_t recordId, std::int32_t accessNumber,
                                   const std::string& link, const std::string& linkTitle, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(kCaption)),
      download_(std::make_unique<CDownFreeFile>(download, recordId, accessNumber, link, linkTitle)) {
  Build();
}

// The run can outlive the window, so it must lose its pointer to this view before the members go.
CDownFreeFileDlg::~CDownFreeFileDlg() { download_->DetachView(); }

void CDownFreeFileDlg::Build() {
  SetClientSize(kClientWidth, kButtonTop + kButtonSize.y + kMargin);
  text_ = new wxStaticText(this, kTextId, wxString(), wxPoint(kMargin, kMargin),
                           wxSize(kClientWidth - 2 * kMargin, kTextHeight), wxST_NO_AUTORESIZE);
  progress_ = new wxGauge(this, kProgressId, 100, wxPoint(kMargin, kProgressTop),
                          wxSize(kClientWidth - 2 * kMargin, kProgressHeight));
  skip_ = new wxButton(this, kSkipId, wxString::FromUTF8("跳过当前链接"),
                       wxPoint(kSkipMovedX, kButtonTop), kButtonSize);
  // Alone, the stop button is centred at (340 - 80) / 2 = 130.
  stop_ = new wxButton(this, kStopId, wxString::FromUTF8("中止"),
                       wxPoint((kClientWidth - kButtonSize.x) / 2, kButtonTop), kButtonSize);
  SetEscapeId(kStopId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSkipLink(); }, kSkipId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, kStopId);
  // The event is not skipped, so the default close never runs: the close box asks the same
  // question, and a "no" leaves the window open.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
  waitTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    ++waitedSeconds_;
    ShowWaitedText();
  });
  CentreOnScreen();
}

int CDownFreeFileDlg::ShowModal() {
  // The run starts before the modal loop does. Its reports wait in the event queue until the loop
  // runs, so even a run that ends at once cannot call EndModal too early.
  OnInitDialog();
  return wxDialog::ShowModal();
}

void CDownFreeFileDlg::OnInitDialog() {
  skip_->Hide();
  if (download_->GetMode() == CDownFreeFile::kLinkMode) {
    progress_->Hide();
    // The text takes over the hidden gauge's space, which leaves room for the waited seconds below
    // the run's text.
    text_->SetSize(text_->GetSize().x, progress_->GetRect().GetBottom() - text_->GetPosition().y);
    waitTimer_.Start(1000);
  }
  download_->StartDialogThread(this);
}

void CDownFreeFileDlg::SetRowCount(int rows) {
  if (rows >= 2) {
    // The pair spans 80 to 160 and 180 to 260, centred on 170, the middle of the 340 wide client
    // area.
    stop_->Move(kStopMovedX, stop_->GetPosition().y);
    skip_->Move(kSkipMovedX, skip_->GetPosition().y);
    skip_->Show();
  }
  progress_->SetRange(rows);
}

void CDownFreeFileDlg::ShowRowCount(int rows) {
  CallAfter([this, rows] { SetRowCount(rows); });
}

void CDownFreeFileDlg::ShowRow(int row) {
  CallAfter([this, row] {
    // A row beyond the gauge's range is dropped, as wxGauge accepts no value above it.
    if (row <= progress_->GetRange()) progress_->SetValue(row);
  });
}

void CDownFreeFileDlg::ShowText(const std::string& text) {
  // The text is captured by value, because the run's string may be gone when the window's thread
  // gets to it.
  CallAfter([this, text] {
    runText_ = text;
    ShowWaitedText();
  });
}

void CDownFreeFileDlg::ShowWaitedText() {
  // In list mode the timer never starts, so the count stays 0 and the run's text shows alone.
  // After three ticks a single link shows its text, a line break and "已等待3秒", or just the latter
  // while the run has sent no text.
  const std::string waited = waitedSeconds_ > 0 ? "已等待" + std::to_string(waitedSeconds_) + "秒" : std::string();
  text_->SetLabel(wxString::FromUTF8(runText_.empty() || waited.empty() ? runText_ + waited
                                                                        : runText_ + "\n" + waited));
}

void CDownFreeFileDlg::ShowFailure(const std::string& text) {
  CallAfter([this, text] { TraceExceptionHandler(text, this); });
}

void CDownFreeFileDlg::ShowDone() {
  CallAfter([this] { OnDownloadDone(); });
}

void CDownFreeFileDlg::OnSkipLink() {
  if (ShowMessageBox("", "是否想跳过当前下载连接？", "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) ==
      IDYES)
    download_->RequestSkip();
}

void CDownFreeFileDlg::OnCancel() {
  if (ended_) return;
  if (ShowMessageBox("", "是否想停止下载全文？", "", this, kCaptionQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (ended_) return;  // the run ended while the question was up
  // Ended before the wait: a run finishing meanwhile posts its done, which
  // the wait dispatches and which must not close the dialog a second time.
  ended_ = true;
  waitTimer_.Stop();
  download_->RequestStop();
  // The run ends at its next check; one that does not is let go, never
  // killed, and goes on with the state it shares.
  WaitForObjectWithMessages(download_->Done(), kStopWaitMs);
  download_->DetachView();
  EndModal(wxID_CANCEL);
}

void CDownFreeFileDlg::OnDownloadDone() {
  if (ended_) return;
  ended_ = true;
  waitTimer_.Stop();
  const int stored = download_->GetDownloadedCount();
  if (download_->GetMode() == CDownFreeFile::kLinkMode) {
    const CDownFreeFile::LinkOutcome outcome = download_->GetLinkOutcome();
    if (outcome == CDownFreeFile::kStored)
      ShowMessageBox("", "成功下载全文文件！", "", this, kCaptionMessage, MB_ICONINFORMATION);
    else if (outcome == CDownFreeFile::kNotStored)
      ShowMessageBox("", LinkFailureText(download_->GetFailures()), "", this, kCaptionMessage, MB_ICONERROR);
    // The stored count, not the outcome shown above, decides whether the other windows are told to
    // refresh.
    if (stored > 0) {
      PostMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), RecordViewMessages::WM_RELOAD_RECORD);
      PostMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RECORD_ADJUNCTS_CHANGED,
                  static_cast<WPARAM>(download_->GetRecordId()));
    }
    EndModal(wxID_OK);
    return;
  }
  ShowMessageBox("", "本次一共下载了 " + std::to_string(stored) + " 篇全文。", "", this, kCaptionMessage,
                 MB_ICONINFORMATION);
  // In list mode the result tells whether anything was stored, whereas a single link gives wxID_OK
  // even after a failure.
  EndModal(stored > 0 ? wxID_OK : wxID_CANCEL);
}

void RegisterFreeFileDownload() {
  SetFreeFileDownloadFactory([](DownloadPdfFunc download, const std::string& ids) -> std::unique_ptr<IFreeFileDownload> {
    // The run is handed over unstarted, and false lets it try every full-text link, not just the
    // free ones.
    return std::make_unique<CDownFreeFile>(download, ids, false);
  });
  SetFullTextLinkDownload([](DownloadPdfFunc download, std::int32_t recordId, std::int32_t accessNumber,
                             const std::string& link, const std::string& title) {
    CDownFreeFileDlg dialog(download, recordId, accessNumber, link, title, nullptr);
    dialog.ShowModal();
  });
}
