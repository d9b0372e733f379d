/*
 * Serves one file out of a saved web page's pack. Process splits the URL path into an id segment
 * and an entry name, finds the pack through SnapshotList and extracts the entry into the response.
 * HTML gets a content policy inserted first, built from the same path.
 */
#include "Folivex/recordview/pages/NetDisposal.h"

#include <algorithm>
#include <cctype>

#include "SRC/WebPagePolicy.h"
#include "Folivex/recordview/pages/SnapshotList.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "Folivex/recordview/pages/UrlText.h"
#include "Platform/MemoryStream.h"

namespace {

bool IsHtml(std::string_view entry) {
  const size_t dot = entry.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(entry.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "htm" || extension == "html";
}

// The segment after the leading separators and where it ends.
std::pair<size_t, size_t> FirstSegment(std::string_view path) {
  // The min calls turn npos into the path's length, so a path of separators alone gives an empty
  // segment. "/NETID:5/a.htm" gives 1 and 8.
  const size_t start = std::min(path.find_first_not_of("/\\"), path.size());
  return {start, std::min(path.find_first_of("/\\", start), path.size())};
}

}  // namespace

std::string SavedPageContentPolicy(std::string_view urlPath) {
  const auto [start, end] = FirstSegment(urlPath);
  const std::uint32_t id = ReadNetId(urlPath.substr(start, end - start));
  CWebPagePolicy policy = CWebPagePolicy::OutsidePages();
  // Frames are opened only to the folder of a registered id; any other path keeps the plain
  // outside-page policy.
  if (id != 0 && SnapshotList::Instance().Find(id)) policy.AllowFramesFrom(NetIdFolder(id));
  return policy.ContentSecurityPolicy();
}

bool CNetDisposal::Process(std::string& mimeType) {
  const std::string_view path = Request().UrlPath;
  const auto [start, end] = FirstSegment(path);
  const std::uint32_t id = ReadNetId(path.substr(start, end - start));

  const std::optional<std::string> pack = SnapshotList::Instance().Find(id);
  if (!pack) return ShowError("无法找到记录：NETID=0x%08X", id);

  std::string entry = DecodeUrlText(path.substr(end), false);
  std::replace(entry.begin(), entry.end(), '\\', '/');
  // Leading slashes are dropped: "//img/a.png" becomes "img/a.png", and a name of slashes alone
  // becomes empty.
  entry.erase(0, entry.find_first_not_of('/') == std::string::npos ? entry.size() : entry.find_first_not_of('/'));

  CSnapshotPack snapshot;
  std::optional<std::vector<std::uint8_t>> bytes;
  // An unopened pack and a missing entry both leave bytes empty and share one error page.
  if (snapshot.Open(*pack)) bytes = snapshot.Extract(entry);
  if (!bytes) return ShowError("无法提取文件内容：%s;%s", pack->c_str(), entry.c_str());

  if (IsHtml(entry)) {
    std::string html(bytes->begin(), bytes->end());
    InsertContentPolicy(html, SavedPageContentPolicy(path));
    bytes->assign(html.begin(), html.end());
    mimeType = "text/html";
  } else {
    mimeType = MimeTypeForFile(entry, false);
  }
  m_response = CMemoryStream::Create(std::move(*bytes)).Get();
  return true;
}
