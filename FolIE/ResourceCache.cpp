/*
 * Downloads a capture's resources into numbered files of one temporary folder and remembers each
 * outcome under the URL's key. Fetch answers from entries_ first, then checks the stop flag, the
 * address and the budget before it downloads; Read loads a fetched file. The folder belongs to the
 * cache, so entries must not be used after it is gone.
 */
#include "FolIE/ResourceCache.h"

#include "FolIE/ResourceMap.h"
#include "FolIE/SaveHelpers.h"
#include "Platform/FileBytes.h"
#include "SRC/ParseURL.h"

#include <cstdlib>
#include <string>

CResourceCache::CResourceCache(CaptureLimits limits, DownloadStopFlag stop)
    : limits_(limits), stop_(std::move(stop)), folder_("capture") {}

CResourceCache::~CResourceCache() = default;

const CResourceCache::Entry* CResourceCache::Fetch(const std::string& url) {
  const std::string key = ResourceUrlKey(url);
  if (const auto found = entries_.find(key); found != entries_.end())
    return found->second ? &*found->second : nullptr;
  CParseURL parsed;
  if (folder_.Path().empty() || Stopped() || !parsed.Parse(url) || !parsed.IsWebService()) return nullptr;
  // Over the budget nothing more is fetched, and nothing is remembered:
  // the page may name endless addresses.
  if (fetches_ >= limits_.maxResources || bytes_ >= limits_.maxCaptureBytes) return nullptr;
  // Counted before the download, so failures use up the fetch budget too, and each file gets a
  // number of its own.
  ++fetches_;

  const std::filesystem::path file = folder_.Path() / std::to_string(fetches_);
  CDownload download(stop_);
  // The check above keeps bytes_ below maxCaptureBytes, so the subtraction cannot wrap. With the
  // default limits and 250 MiB already fetched, the next body may have 6 MiB instead of 32.
  download.SetMaxBodyBytes(std::min(limits_.maxResourceBytes, limits_.maxCaptureBytes - bytes_));
  download.SetDeadline(limits_.fetchDeadline);
  download.SetTimeout(std::min(limits_.fetchDeadline, CDownload::kDefaultTimeout));
  download.SetIdleTimeout(std::min(limits_.fetchDeadline, CDownload::kDefaultIdleTimeout));
  std::optional<Entry> entry;
  if (download.DownloadToFile(url, file.string())) {
    std::error_code code;
    bytes_ += std::filesystem::file_size(file, code);
    entry = Entry{file, LastPathSegment(url), download.GetCharset()};
  }
  auto& stored = entries_[key] = std::move(entry);
  // The pointer stays valid while the cache lives: std::map does not move its elements, and
  // nothing is erased.
  return stored ? &*stored : nullptr;
}

std::optional<std::string> CResourceCache::Read(const Entry& entry) const {
  return Platform::ReadFileBytes(entry.file);
}
