#include "Folivex/services/freefile/DownloadPdfDirect.h"

#include <string>
#include <string_view>

#include "SRC/Download.h"
#include "SRC/FreeFileDownload.h"

// The typed contract and this function must stay one.
static_assert(std::is_same_v<decltype(&DownloadPdfDirect), DownloadPdfFunc>);

namespace {

bool IsWebLink(std::string_view link) { return link.starts_with("http://") || link.starts_with("https://"); }

std::atomic<std::chrono::milliseconds::rep> replyTimeout{CDownload::kDefaultTimeout.count()};

}  // namespace

std::chrono::milliseconds FullTextReplyTimeout() { return std::chrono::milliseconds(replyTimeout.load()); }

void SetFullTextReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout = timeout.count(); }

bool FetchPdfDirect(const char* targetPath, const char* link, const std::atomic<bool>* stop, int pass,
                    std::string& failure, CDownload::FailureKind* kind) {
  failure.clear();
  if (kind) *kind = CDownload::FailureKind::kOther;
  if (!targetPath || !*targetPath) {
    failure = "无法建立全文的临时文件";
    return false;
  }
  if (!link || !IsWebLink(link)) {
    failure = "链接不是http或https网址";
    if (kind) *kind = CDownload::FailureKind::kUnreachable;
    return false;
  }
  // The caller owns the flag for the whole call; the download only reads it.
  DownloadStopFlag flag;
  if (stop) flag = DownloadStopFlag(std::shared_ptr<void>(), const_cast<std::atomic<bool>*>(stop));
  CDownload download(flag);
  download.SetMaxBodyBytes(kDirectPdfMaxBytes);
  download.SetDeadline(kDirectPdfDeadline);
  download.SetTimeout(FullTextReplyTimeout());
  // The PDF is written beside the target and takes its name only whole: a
  // cut or stopped transfer leaves nothing under it.
  const bool written =
      pass != 1 ? download.DownloadToFile(link, targetPath)
                : download.DownloadWithHeadersToFile(link, std::string("Referer: ") + link + "\r\n", nullptr, 0,
                                                     targetPath);
  if (!written) failure = download.GetErrorText().empty() ? "无法下载全文文件" : download.GetErrorText();
  if (kind) *kind = written ? CDownload::FailureKind::kNone : download.GetFailureKind();
  return written;
}

extern "C" int DownloadPdfDirect(const char* targetPath, const char* link, const char*,
                                 const std::atomic<bool>* stop, int pass) {
  std::string failure;
  return FetchPdfDirect(targetPath, link, stop, pass, failure) ? 1 : 0;
}
