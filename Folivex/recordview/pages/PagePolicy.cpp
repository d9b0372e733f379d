/*
 * Walks a page's leading markup from '<' to '<' and inserts the policy text where the first
 * element starts.
 */
#include "Folivex/recordview/pages/PagePolicy.h"

#include <cctype>

void InsertScriptBlockingPolicy(std::string& html) {
  size_t pos = html.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // insertAt moves only past a complete comment or declaration; one that never closes ends the
  // search and gets the policy in front of it.
  size_t insertAt = pos;
  while ((pos = html.find('<', pos)) != std::string::npos) {
    if (html.compare(pos, 4, "<!--") == 0) {
      const size_t end = html.find("-->", pos + 4);
      if (end == std::string::npos) break;
      pos = end + 3;
      insertAt = pos;
    } else if (pos + 1 < html.size() && (html[pos + 1] == '!' || html[pos + 1] == '?')) {
      const size_t end = html.find('>', pos);
      if (end == std::string::npos) break;
      pos = end + 1;
      insertAt = pos;
    } else if (pos + 1 < html.size() && std::isalpha(static_cast<unsigned char>(html[pos + 1]))) {
      insertAt = pos;
      break;
    } else {
      ++pos;
    }
  }
  html.insert(insertAt, kScriptBlockingPolicy);
}
