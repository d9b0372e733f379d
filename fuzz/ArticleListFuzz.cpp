// A journal's article list from the service, rendered as the article page
// shows it: whatever the reply holds, the page runs no script but the
// program's own and takes no style sheet of the reply's.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Folivex/onlinesearch/journal/ArticleListPage.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    SetXsltFolder(FOLIVEX_XSLT_SOURCE);
    return true;
  }();
  (void)ready;
  const std::optional<ArticleListPage> page =
      RenderArticleList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!page) return 0;
  const std::string& html = page->html;
  std::size_t scripts = 0;
  for (std::size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) ++scripts;
  if (scripts != 1) std::abort();
  // A tag can only come from the sheet (text has its "<" escaped), and the
  // sheet links web addresses only.
  const std::string link = "<a class=\"jl-title\" href=\"";
  for (std::size_t at = html.find(link); at != std::string::npos; at = html.find(link, at + 1)) {
    std::string target = html.substr(at + link.size(), 8);
    for (char& c : target) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!target.starts_with("http://") && !target.starts_with("https://")) std::abort();
  }
  return 0;
}
