#pragma once
// A journal's newest articles as the article page shows them: the service's
// list (root "LiteraturelList" with "pubdate" and "quilleturl") rendered in
// process through the sheet "JournalList.xslt" of the Xslt folder. The reply
// is parsed safely and only the program's sheet applies: every text of the
// reply reaches the page as text. The page's script (the sheet's
// "JournalList.js") offers getSelectIds and checkAll.

#include <optional>
#include <string>
#include <string_view>

struct ArticleListPage {
  std::string html;
  std::string pubdate;
  std::string quilletUrl;
};

inline constexpr const char* kArticleListSheet = "JournalList.xslt";
// Where the page says it comes from, so that its script and styles load
// from the program's scheme.
inline constexpr const char* kArticleListBaseUrl = "folivex://local/JournalList.html";

// nullopt when the reply is no article list (`fault` says why, as the user
// reads it) or the sheet fails (the reason is in the trace log).
std::optional<ArticleListPage> RenderArticleList(std::string_view reply, std::string* fault = nullptr);
