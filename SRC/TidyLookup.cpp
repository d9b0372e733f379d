#include "SRC/TidyLookup.h"

#include <vector>

#include <tidy/tidybuffio.h>

TidyNode TidyGetNodeById(TidyNode node, std::string_view id) {
  // An explicit stack: pages from outside may nest deeper than the call stack
  // should.
  std::vector<TidyNode> pending;
  if (node) pending.push_back(node);
  while (!pending.empty()) {
    TidyNode at = pending.back();
    pending.pop_back();
    if (TidyAttr attr = tidyAttrGetById(at, TidyAttr_ID)) {
      const ctmbstr value = tidyAttrValue(attr);
      if (value && id == value) return at;
    }
    std::vector<TidyNode> children;
    for (TidyNode child = tidyGetChild(at); child; child = tidyGetNext(child)) children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

std::string TidyNodeGetInnerText(TidyDoc doc, TidyNode node) {
  std::string text;
  std::vector<TidyNode> pending;
  for (TidyNode child = tidyGetChild(node); child; child = tidyGetNext(child)) pending.insert(pending.begin(), child);
  // `pending` holds the children in reverse order, so the back is the next node.
  while (!pending.empty()) {
    TidyNode at = pending.back();
    pending.pop_back();
    if (tidyNodeIsText(at)) {
      TidyBuffer buffer;
      tidyBufInit(&buffer);
      if (tidyNodeGetValue(doc, at, &buffer) && buffer.bp)
        text.append(reinterpret_cast<const char*>(buffer.bp), buffer.size);
      tidyBufFree(&buffer);
      continue;
    }
    std::vector<TidyNode> children;
    for (TidyNode child = tidyGetChild(at); child; child = tidyGetNext(child)) children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return text;
}

CTidyDocument::CTidyDocument(std::string_view html) : doc_(tidyCreate()) {
  tidyBufInit(&errors_);
  tidySetErrorBuffer(doc_, &errors_);
  tidyOptSetBool(doc_, TidyShowWarnings, no);
  tidyOptSetBool(doc_, TidyQuiet, yes);
  tidySetCharEncoding(doc_, "utf8");
  TidyBuffer input;
  tidyBufInit(&input);
  tidyBufAppend(&input, const_cast<char*>(html.data()), static_cast<uint>(html.size()));
  // 2 is also answered for an unknown tag although the tree is whole, so only
  // a negative answer means the page did not parse.
  parsed_ = tidyParseBuffer(doc_, &input) >= 0;
  tidyBufFree(&input);
}

CTidyDocument::~CTidyDocument() {
  tidyRelease(doc_);
  tidyBufFree(&errors_);
}

std::optional<std::string> FindInnerTextById(std::string_view html, std::string_view id) {
  const CTidyDocument page(html);
  if (TidyNode node = TidyGetNodeById(page.Root(), id)) return TidyNodeGetInnerText(page.Doc(), node);
  return std::nullopt;
}
