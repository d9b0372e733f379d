#pragma once
// Element look-ups over a document parsed by libtidy: by id, and the text an
// element holds. Web pages that the program reads for one value (a
// translation, a result count) are parsed with these instead of by hand.

#include <optional>
#include <string>
#include <string_view>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

// A page parsed quietly as UTF-8: tidy's report goes to a buffer of its own,
// never to stderr. A page that does not parse has no root.
class CTidyDocument {
public:
  explicit CTidyDocument(std::string_view html);
  ~CTidyDocument();
  CTidyDocument(const CTidyDocument&) = delete;
  CTidyDocument& operator=(const CTidyDocument&) = delete;

  TidyDoc Doc() const { return doc_; }
  // Null when the page did not parse.
  TidyNode Root() const { return parsed_ ? tidyGetRoot(doc_) : nullptr; }

private:
  TidyDoc doc_;
  TidyBuffer errors_;
  bool parsed_ = false;
};

// The first element below `node` (depth first, `node` included) whose "id"
// attribute is `id`; null when there is none.
TidyNode TidyGetNodeById(TidyNode node, std::string_view id);

// The text of every text node below `node`, in document order, UTF-8; entities
// come back decoded ("&nbsp;" as U+00A0).
std::string TidyNodeGetInnerText(TidyDoc doc, TidyNode node);

// Parses `html` as UTF-8 and answers the inner text of the element whose id
// is `id`; nothing when the page holds no such element or does not parse.
std::optional<std::string> FindInnerTextById(std::string_view html, std::string_view id);
