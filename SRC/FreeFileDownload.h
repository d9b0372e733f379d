#pragma once
// IFreeFileDownload: the free full-text download of the online services,
// as the full-text work item drives it. The online services provide the
// object (their download dialog, used without its window) through the
// factory set here; without a factory no full text can be fetched.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IFreeFileDownload {
 public:
  virtual ~IFreeFileDownload() = default;
  // Starts the download of the listed records on a thread of its own.
  virtual void StartThread() = 0;
  // Waits until that thread has ended.
  virtual void WaitForThread() = 0;
  // Files downloaded; read after the thread has ended.
  virtual int GetDownloadedCount() = 0;
  // Why each listed record got no full text, in Chinese, one line a record
  // naming it by its title ("“标题”：原因"); read after the thread has ended.
  // Empty when every record got one.
  virtual std::vector<std::string> GetFailures() = 0;
  // Makes the download end soon; any thread may call it.
  virtual void Stop() = 0;
};

// The download function: the search plug-in's "DownloadPDF" export, or the
// program's own direct download. It fetches `link` (the attachment's title
// `linkTitle` beside it) into the file `targetPath` and returns non-zero
// when it wrote that file; `pass` is 0 on a link's first try and 1 on its
// second. Setting `*stop` from another thread makes a running call give up.
// A plain C signature, since a plug-in exports it; `stop` is a C11
// `const _Atomic _Bool*` on the plug-in's side.
extern "C" {
typedef int (*DownloadPdfFunc)(const char* targetPath, const char* link, const char* linkTitle,
                               const std::atomic<bool>* stop, int pass);
}

// Makes the download object for the record ids text (list mode, no window).
// A null function stands for the program's own direct download.
using FreeFileDownloadFactory =
    std::function<std::unique_ptr<IFreeFileDownload>(DownloadPdfFunc download, const std::string& ids)>;

void SetFreeFileDownloadFactory(FreeFileDownloadFactory factory);
FreeFileDownloadFactory GetFreeFileDownloadFactory();

// The search plug-in's "DownloadPDF" when the engine has loaded
// "Plugins/Ncbiscan.ipm" already, else null: the plug-in is never loaded for
// it. Callers pass the null on, and the download then fetches the links
// itself.
DownloadPdfFunc FindLoadedDownloadPdf();

// The download of one web link's full text with its dialog (the online
// services' one-link form): the function, the record's LIID and access
// number, the link and the title to save under (null function: the direct
// download). Without one installed the program offers no such download.
using FullTextLinkDownload = std::function<void(DownloadPdfFunc download, std::int32_t recordId,
                                                std::int32_t accessNumber, const std::string& link,
                                                const std::string& title)>;
void SetFullTextLinkDownload(FullTextLinkDownload download);
FullTextLinkDownload GetFullTextLinkDownload();
