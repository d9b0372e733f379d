#pragma once
// CResourceCache: the resources of one capture, each fetched once into a
// private folder that goes with the capture. Only http and https addresses
// are fetched, each through CDownload with its own size limit and deadline;
// the capture as a whole has a byte budget and a count of fetches, so a
// page that names endless resources, or a server that drips or answers
// without end, ends the capture's fetching rather than the capture.

#include "Platform/PrivateTempFolder.h"
#include "SRC/Download.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

struct CaptureLimits {
  // Each resource below the pack reader's limit for one entry.
  std::uint64_t maxResourceBytes = std::uint64_t{32} << 20;
  std::uint64_t maxCaptureBytes = std::uint64_t{256} << 20;
  std::size_t maxResources = 2000;
  std::chrono::milliseconds fetchDeadline{60000};
};

class CResourceCache {
 public:
  struct Entry {
    std::filesystem::path file;
    // The last segment of the URL's path, as a resource's entry name
    // starts from; empty when the path has none.
    std::string name;
    // The reply's charset, for a style sheet or a frame's page.
    std::string charset;
  };

  CResourceCache(CaptureLimits limits, DownloadStopFlag stop);
  ~CResourceCache();
  CResourceCache(const CResourceCache&) = delete;
  CResourceCache& operator=(const CResourceCache&) = delete;

  // The URL's file, fetched when it is not here yet; null when it is no
  // http(s) address, cannot be fetched, or the capture's budget is spent.
  const Entry* Fetch(const std::string& url);
  // The file's bytes (at most the resource limit).
  std::optional<std::string> Read(const Entry& entry) const;
  bool Stopped() const { return stop_ && stop_->load(); }

 private:
  CaptureLimits limits_;
  DownloadStopFlag stop_;
  CPrivateTempFolder folder_;
  // Failures too, so that a missing picture named a thousand times is asked
  // for once.
  std::map<std::string, std::optional<Entry>> entries_;
  std::uint64_t bytes_ = 0;
  std::size_t fetches_ = 0;
};
