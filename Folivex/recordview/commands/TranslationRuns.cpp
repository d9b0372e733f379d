/*
 * Translates the page's text runs and converts between JSON and the lists that hold them.
 * TranslateRuns gives each run to TranslateRun, which first replaces phrases in the plain text and
 * only then makes HTML, so that record text is escaped and the page's own markup is kept. The
 * readers answer nothing, or an empty list for indexes, when the JSON has the wrong shape.
 */
#include "Folivex/recordview/commands/TranslationRuns.h"

#include <memory>

#include <json/json.h>

#include "Platform/TextCodec.h"
#include "SRC/Utility.h"

namespace {

// Stand in for a replaced phrase inside a translated run until the run's
// own text is escaped; a run holding either is left as it is.
constexpr char kMarkStart = '\x01';
constexpr char kMarkEnd = '\x02';

std::optional<Json::Value> Parse(std::string_view json) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // The expected answers nest only a few levels, so 64 leaves them room while bounding the
  // reader's recursion.
  builder["stackLimit"] = 64;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  try {
    if (!reader->parse(json.data(), json.data() + json.size(), &value, &errors)) return std::nullopt;
  } catch (const Json::Exception&) {
    // Nesting past the stack limit is thrown, not reported.
    return std::nullopt;
  }
  return value;
}

std::string Write(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // Chinese text is written as it is instead of as numeric escapes, and the empty indentation
  // keeps the JSON on one line.
  builder["emitUTF8"] = true;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// An unusable text becomes empty instead of being dropped: its place in the list is its number for
// the page, and dropping it would shift those that follow.
std::string ValidTextOf(const Json::Value& value) {
  if (!value.isString()) return {};
  std::string text = value.asString();
  return Platform::IsValidUtf8(text) ? text : std::string();
}

// The run translated, as page HTML; nothing when no phrase was replaced.
std::optional<std::string> TranslateRun(const std::string& run, const PhraseLookup& lookup,
                                        const PhraseReplacement& replace) {
  // Such a character in the record text would be taken for a mark below, and the text after it for
  // a piece number.
  if (run.find(kMarkStart) != std::string::npos || run.find(kMarkEnd) != std::string::npos) return std::nullopt;
  std::vector<std::string> pieces;
  const PhraseReplacement mark = [&](std::string_view phrase, std::string_view meaning) -> std::optional<std::string> {
    std::optional<std::string> html = replace(phrase, meaning);
    if (!html) return std::nullopt;
    pieces.push_back(std::move(*html));
    // The number is the piece's index: the first replacement leaves 0 between the marks, the
    // second 1. The HTML itself stays out of the text, where it would be escaped.
    return std::string(1, kMarkStart) + std::to_string(pieces.size() - 1) + kMarkEnd;
  };
  std::string text = run;
  if (!TranslateText(text, lookup, mark)) return std::nullopt;
  std::string html;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find(kMarkStart, at);
    // Text before a mark is escaped, the piece goes in unchanged: "a < b", mark 0, "c" gives the
    // escaped "a < b", piece 0, then "c". With no mark left, start is npos and substr cuts the
    // oversized count to the rest of the text.
    html += EscapeHtmlText(std::string_view(text).substr(at, start - at));
    if (start == std::string::npos) break;
    const std::size_t end = text.find(kMarkEnd, start);
    html += pieces.at(std::stoul(text.substr(start + 1, end - start - 1)));
    at = end + 1;
  }
  return html;
}

}  // namespace

std::optional<TextRuns> ParseTextRuns(std::string_view json) {
  const std::optional<Json::Value> value = Parse(json);
  // isObject is tested first because looking up a name in an array or a number throws. A missing
  // member reads as null and so fails isArray.
  if (!value || !value->isObject() || !(*value)["elements"].isArray()) return std::nullopt;
  TextRuns runs;
  runs.selection = (*value)["selection"].isBool() && (*value)["selection"].asBool();
  for (const Json::Value& element : (*value)["elements"]) {
    // One malformed element refuses the whole answer, while an unreadable run only becomes empty.
    if (!element.isObject() || !element["index"].isInt() || !element["runs"].isArray()) return std::nullopt;
    TextRuns::Element read;
    read.index = element["index"].asInt();
    for (const Json::Value& run : element["runs"]) read.runs.push_back(ValidTextOf(run));
    runs.elements.push_back(std::move(read));
  }
  return runs;
}

std::string TranslateRuns(const TextRuns& runs, const PhraseLookup& lookup, const PhraseReplacement& replace,
                          std::vector<int>* changed) {
  Json::Value changes(Json::arrayValue);
  for (const TextRuns::Element& element : runs.elements) {
    Json::Value replaced(Json::arrayValue);
    for (std::size_t k = 0; k < element.runs.size(); ++k) {
      const std::optional<std::string> html = TranslateRun(element.runs[k], lookup, replace);
      if (!html) continue;
      Json::Value run;
      // The run's original number, not its place among the changes: if only the third run changed,
      // the single entry says 2.
      run["run"] = static_cast<Json::UInt>(k);
      run["html"] = *html;
      replaced.append(run);
    }
    if (replaced.empty()) continue;
    Json::Value change;
    change["index"] = element.index;
    change["runs"] = replaced;
    changes.append(change);
    // Places are appended; what the caller's list held before stays.
    if (changed) changed->push_back(element.index);
  }
  // Empty text instead of "[]", so that the caller can see with empty() that there is nothing to
  // apply.
  return changes.empty() ? std::string() : Write(changes);
}

std::optional<std::vector<std::string>> ParseTextList(std::string_view json) {
  const std::optional<Json::Value> value = Parse(json);
  if (!value || !value->isArray()) return std::nullopt;
  std::vector<std::string> texts;
  for (const Json::Value& text : *value) texts.push_back(ValidTextOf(text));
  return texts;
}

std::string WriteTextList(const std::vector<std::string>& texts) {
  Json::Value list(Json::arrayValue);
  for (const std::string& text : texts) list.append(text);
  return Write(list);
}

std::vector<int> ParseIndexList(std::string_view json) {
  std::vector<int> indexes;
  const std::optional<Json::Value> value = Parse(json);
  if (!value || !value->isArray()) return indexes;
  for (const Json::Value& index : *value)
    if (index.isInt()) indexes.push_back(index.asInt());
  return indexes;
}
