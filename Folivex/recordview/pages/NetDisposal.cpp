#include "Folivex/recordview/pages/NetDisposal.h"

#include <algorithm>
#include <cctype>

#include "SRC/WebPagePolicy.h"
#include "Folivex/recordview/pages/SnapshotList.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "Folivex/recordview/pages/UrlText.h"
#include "Platform/MemoryStream.h"

namespace {

constexpr std::string_view kPrefix = "NETID:";

// The hexadecimal digits after "NETID:" up to the first other character; a
// number beyond 32 bits names no pack.
std::uint32_t ReadId(std::string_view segment) {
  std::uint64_t id = 0;
  for (char c : segment.substr(std::min(segment.size(), kPrefix.size()))) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    id = std::min<std::uint64_t>(id * 16 + static_cast<std::uint64_t>(digit), 0x100000000ull);
  }
  return id > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(id);
}

bool IsHtml(std::string_view entry) {
  const size_t dot = entry.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(entry.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "htm" || extension == "html";
}

}  // namespace

bool CNetDisposal::Process(std::string& mimeType) {
  const std::string_view path = Request().UrlPath;
  const size_t start = std::min(path.find_first_not_of("/\\"), path.size());
  const size_t end = std::min(path.find_first_of("/\\", start), path.size());
  const std::uint32_t id = ReadId(path.substr(start, end - start));

  const std::optional<std::string> pack = SnapshotList::Instance().Find(id);
  if (!pack) return ShowError("无法找到记录：NETID=0x%08X", id);

  std::string entry = DecodeUrlText(path.substr(end), false);
  std::replace(entry.begin(), entry.end(), '\\', '/');
  entry.erase(0, entry.find_first_not_of('/') == std::string::npos ? entry.size() : entry.find_first_not_of('/'));

  CSnapshotPack snapshot;
  std::optional<std::vector<std::uint8_t>> bytes;
  if (snapshot.Open(*pack)) bytes = snapshot.Extract(entry);
  if (!bytes) return ShowError("无法提取文件内容：%s;%s", pack->c_str(), entry.c_str());

  if (IsHtml(entry)) {
    std::string html(bytes->begin(), bytes->end());
    InsertContentPolicy(html, CWebPagePolicy::OutsidePages().ContentSecurityPolicy());
    bytes->assign(html.begin(), html.end());
    mimeType = "text/html";
  } else {
    mimeType = MimeTypeForFile(entry, false);
  }
  m_response = CMemoryStream::Create(std::move(*bytes)).Get();
  return true;
}
