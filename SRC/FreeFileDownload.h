#pragma once
// IFreeFileDownload: the free full-text download of the online services,
// as the full-text work item drives it. The online services provide the
// object (their download dialog, used without its window) through the
// factory set here; without a factory no full text can be fetched.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IFreeFileDownload {
 public:
  virtual ~IFreeFileDownload() = default;
  // Starts the download of the listed records on a thread of its own.
  virtual void StartThread() = 0;
  // Waits until that thread has ended.
  virtual void WaitForThread() = 0;
  // Files downloaded; read after the thread has ended.
  virtual int GetDownloadedCount() = 0;
  // Makes the download end soon; any thread may call it.
  virtual void Stop() = 0;
};

// The search plug-in's export that fetches one record's PDF.
using DownloadPdfFunction = void*;

// Makes the download object for the record ids text (list mode, no window).
using FreeFileDownloadFactory =
    std::function<std::unique_ptr<IFreeFileDownload>(DownloadPdfFunction download, const std::string& ids)>;

void SetFreeFileDownloadFactory(FreeFileDownloadFactory factory);
FreeFileDownloadFactory GetFreeFileDownloadFactory();

// The search plug-in's "DownloadPDF" when the engine has loaded
// "Plugins/Ncbiscan.ipm" already, else null: the plug-in is never loaded for
// it.
DownloadPdfFunction FindLoadedDownloadPdf();

// The download of one web link's full text with its dialog (the online
// services' one-link form): the function, the record's LIID and access
// number, the link and the title to save under. Without one installed the
// program offers no such download.
using FullTextLinkDownload = std::function<void(DownloadPdfFunction download, std::int32_t recordId,
                                                std::int32_t accessNumber, const std::string& link,
                                                const std::string& title)>;
void SetFullTextLinkDownload(FullTextLinkDownload download);
FullTextLinkDownload GetFullTextLinkDownload();
