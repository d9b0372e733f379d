#pragma once
// CParsedPage: a page read from its bytes with libxml2's HTML parser, for
// frames of another origin, which the packer fetches itself and the browser
// does not let the capture read. Nothing is fetched while parsing, no DTD
// is loaded and no script runs. Linked and imported style sheets are left
// to the packer, which fetches them by their href.
//
//   CParsedPage page(bytes, "http://host/page.htm", replyCharset);

#include "FolIE/HtmlTreePage.h"

#include <string>
#include <string_view>

class CParsedPage final : public CHtmlTreePage {
 public:
  // `charset` is the reply's charset when the server named one; it wins
  // over the page's own declaration, as it does in a browser.
  CParsedPage(std::string_view bytes, std::string location, const std::string& charset = {});
};
