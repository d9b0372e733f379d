#include "Folivex/onlinesearch/search/BrowserImportText.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include "SRC/DomDocument.h"
#include "SRC/DomNode.h"
#include "SRC/StringTokenizer.h"
#include "SRC/UrlQuery.h"

namespace BrowserImportText {

std::string TrimTrailingCommas(std::string text) {
  while (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

std::size_t ChosenCount(std::string_view choice) {
  std::size_t count = 0;
  for (std::size_t start = 0; start <= choice.size();) {
    const std::size_t comma = std::min(choice.find(',', start), choice.size());
    if (comma > start) ++count;
    start = comma + 1;
  }
  return count;
}

std::string ImportQuestion(std::size_t count, std::string_view folder) {
  return "将本页选中的" + std::to_string(count) + "条题录导入到“" + std::string(folder) + "”？";
}

std::string CnkiRecordsXml(const std::vector<std::optional<std::string>>& rowLinks) {
  CDomDocument document;
  document.Create();
  CDomNode root = document.CreateRoot("Records");
  for (const std::optional<std::string>& link : rowLinks) {
    CDomNode record = root.AppendChild(document.CreateElement("Record"));
    if (!link) continue;
    const std::size_t query = link->find('?');
    record.SetAttributeString("id", GetUrlQueryValue(*link, "FileName"));
    record.SetAttributeString("dbcode", GetUrlQueryValue(*link, "DbCode"));
    record.SetAttributeString("dbname", GetUrlQueryValue(*link, "DbName"));
    record.SetAttributeString("href", query == std::string::npos ? std::string() : link->substr(0, query));
  }
  return root.GetXml();
}

std::map<std::string, std::string> ParsePostedForm(std::string_view form) {
  std::map<std::string, std::string> values;
  CStringTokenizerA segments;
  segments.Split(form, "&", true, true);
  for (const std::string& segment : segments.Tokens()) {
    std::string name, value;
    if (SplitKeyValueA(segment, '=', true, {&name, &value}) == 0) continue;
    values[name] = value;
  }
  return values;
}

namespace {

using TidyDocument = std::unique_ptr<std::remove_pointer_t<TidyDoc>, void (*)(TidyDoc)>;

std::string AttributeOf(TidyNode node, TidyAttrId id) {
  const TidyAttr attribute = tidyAttrGetById(node, id);
  const ctmbstr value = attribute ? tidyAttrValue(attribute) : nullptr;
  return value ? std::string(value) : std::string();
}

// The nodes below `start` in document order (`start` itself first); an
// explicit stack, as a reply may nest deeper than the call stack should.
template <typename Visit>
void Walk(TidyNode start, Visit&& visit) {
  std::vector<TidyNode> pending{start};
  while (!pending.empty()) {
    TidyNode at = pending.back();
    pending.pop_back();
    if (!visit(at)) return;
    std::vector<TidyNode> children;
    for (TidyNode child = tidyGetChild(at); child; child = tidyGetNext(child)) children.push_back(child);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace

std::string PersContainerFormText(std::string_view html) {
  TidyDocument doc(tidyCreate(), tidyRelease);
  TidyBuffer errors;
  tidyBufInit(&errors);
  tidySetErrorBuffer(doc.get(), &errors);  // keeps tidy's report off stderr
  tidyOptSetBool(doc.get(), TidyShowWarnings, no);
  tidyOptSetBool(doc.get(), TidyQuiet, yes);
  tidySetCharEncoding(doc.get(), "utf8");
  TidyBuffer input;
  tidyBufInit(&input);
  tidyBufAppend(&input, const_cast<char*>(html.data()), static_cast<uint>(html.size()));
  const int status = tidyParseBuffer(doc.get(), &input);
  tidyBufFree(&input);
  std::string text;
  if (status >= 0) {
    TidyNode cell = nullptr;
    Walk(tidyGetRoot(doc.get()), [&](TidyNode node) {
      if (tidyNodeGetId(node) == TidyTag_TD && tidyAttrGetById(node, TidyAttr_CLASS) &&
          AttributeOf(node, TidyAttr_CLASS) == "NEWpersContainer")
        cell = node;
      return cell == nullptr;
    });
    if (cell)
      Walk(cell, [&](TidyNode node) {
        if (tidyNodeGetId(node) == TidyTag_INPUT)
          text += AttributeOf(node, TidyAttr_ID) + "=" + UrlEncodeFormValue(AttributeOf(node, TidyAttr_VALUE)) + "&";
        return true;
      });
  }
  tidyBufFree(&errors);
  while (!text.empty() && text.back() == '&') text.pop_back();
  return text;
}

std::vector<std::int32_t> ResultIds(std::string_view resultText) {
  std::vector<std::int32_t> ids;
  CStringTokenizer segments;
  segments.Split(resultText, ",", true, true);
  for (const std::string& segment : segments.Tokens()) {
    std::int32_t id = 0;
    const auto [end, error] = std::from_chars(segment.data(), segment.data() + segment.size(), id);
    if (error == std::errc() && end == segment.data() + segment.size()) ids.push_back(id);
  }
  return ids;
}

}  // namespace BrowserImportText
