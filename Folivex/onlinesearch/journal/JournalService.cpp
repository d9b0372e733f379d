#include "Folivex/onlinesearch/journal/JournalService.h"

#include <cctype>
#include <cstdio>
#include <mutex>

#include "Platform/MemoryStream.h"
#include "SRC/ServiceAddress.h"
#include "SRC/StreamHelper.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::mutex boundsLock;
CJournalService::Bounds bounds;

}  // namespace

std::string JournalDetailUrl(std::string_view address, std::int32_t journalId) {
  if (address.empty()) return {};
  return std::string(address) + "=" + std::to_string(journalId);
}

std::string JournalContentUrl(std::string_view address, std::string_view ids) {
  if (address.empty()) return {};
  std::string url(address);
  url += '=';
  for (const char c : ids) {
    if (IsDigit(c)) {
      url += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      url += escaped;
    }
  }
  return url;
}

std::optional<std::string> CheckSelectIds(std::string_view answer) {
  while (!answer.empty() && answer.back() == ',') answer.remove_suffix(1);
  bool digitBefore = false;
  for (const char c : answer) {
    if (IsDigit(c)) {
      digitBefore = true;
    } else if (c == ',' && digitBefore) {
      digitBefore = false;
    } else {
      return std::nullopt;
    }
  }
  return std::string(answer);
}

CJournalService::Bounds CJournalService::GetBounds() {
  std::lock_guard lock(boundsLock);
  return bounds;
}

void CJournalService::SetBounds(const Bounds& newBounds) {
  std::lock_guard lock(boundsLock);
  bounds = newBounds;
}

std::optional<std::string> CJournalService::FetchJournalList() {
  const Bounds b = GetBounds();
  return Get(GetServiceAddress("Jour_AllBranch"), b.listBytes, b.listDeadline);
}

std::optional<std::string> CJournalService::FetchJournalArticles(std::int32_t journalId) {
  const Bounds b = GetBounds();
  return Get(JournalDetailUrl(GetServiceAddress("Jour_Detail"), journalId), b.listBytes, b.listDeadline);
}

std::optional<std::string> CJournalService::FetchArticleRecords(const std::string& ids) {
  const Bounds b = GetBounds();
  return Get(JournalContentUrl(GetServiceAddress("Jour_LiContent"), ids), b.recordBytes, b.recordDeadline);
}

std::optional<std::string> CJournalService::Get(const std::string& url, std::uint64_t limit,
                                                std::chrono::milliseconds deadline) {
  error_.clear();
  if (url.empty()) {
    error_ = "期刊服务的地址没有设置";
    TRACE_LOG(TraceLevel::Warning, "%s", error_.c_str());
    return std::nullopt;
  }
  CDownload download(stop_);
  download.SetMaxBodyBytes(limit);
  download.SetDeadline(deadline);
  CComPtr<CMemoryStream> stream = CMemoryStream::Create();
  if (!download.DownloadToStream(url, stream.Get())) {
    error_ = download.GetErrorText();
    TRACE_LOG(TraceLevel::Warning, "期刊服务请求失败 %s: %s", UrlForLog(url).c_str(), error_.c_str());
    return std::nullopt;
  }
  TrimStreamTrailingNulls(stream.Get());
  CStreamHelper reader(stream.Get());
  const std::uint64_t size = reader.GetSize();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  reader.Seek(0, STREAM_SEEK_SET);
  if (size > 0 && reader.Read(bytes.data(), static_cast<ULONG>(size)) != size) {
    error_ = "期刊服务的回答无法读出";
    TRACE_LOG(TraceLevel::Warning, "%s %s", error_.c_str(), UrlForLog(url).c_str());
    return std::nullopt;
  }
  return bytes;
}
