#include "Folivex/services/freefile/DownloadPdfDirect.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "SRC/Download.h"
#include "SRC/FileStream.h"
#include "SRC/FreeFileDownload.h"

// The typed contract and this function must stay one.
static_assert(std::is_same_v<decltype(&DownloadPdfDirect), DownloadPdfFunc>);

namespace {

bool IsWebLink(std::string_view link) { return link.starts_with("http://") || link.starts_with("https://"); }

}  // namespace

extern "C" int DownloadPdfDirect(const char* targetPath, const char* link, const char*,
                                 const std::atomic<bool>* stop, int pass) {
  if (!targetPath || !*targetPath || !link || !IsWebLink(link)) return 0;
  // The caller owns the flag for the whole call; the download only reads it.
  DownloadStopFlag flag;
  if (stop) flag = DownloadStopFlag(std::shared_ptr<void>(), const_cast<std::atomic<bool>*>(stop));
  CDownload download(flag);
  download.SetMaxBodyBytes(kDirectPdfMaxBytes);
  download.SetDeadline(kDirectPdfDeadline);
  if (pass != 1) return download.DownloadToFile(link, targetPath) ? 1 : 0;
  bool written = false;
  {
    const int fd = CFileStream::OpenForWriting(targetPath);
    if (fd < 0) return 0;
    CFileStream file(fd, targetPath);
    std::string replyHeaders;
    written = download.DownloadWithHeaders(link, std::string("Referer: ") + link + "\r\n", nullptr, 0, &file,
                                           replyHeaders);
  }
  if (!written) ::unlink(targetPath);
  return written ? 1 : 0;
}
