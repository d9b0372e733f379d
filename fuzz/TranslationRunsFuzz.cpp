// The text runs the record page's translation script answers: record text
// the page read, wrapped in JSON. Whatever comes, the replacements sent back
// are JSON whose record text is escaped: no "<" reaches the page but the
// replaced phrase's own HTML.
#include "Folivex/recordview/commands/TranslationRuns.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/json.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const std::optional<TextRuns> runs = ParseTextRuns(json);
  ParseTextList(json);
  ParseIndexList(json);
  if (!runs) return 0;
  const PhraseLookup lookup = [](std::string_view phrase) -> std::optional<std::string> {
    if (phrase.size() % 3 == 0) return std::nullopt;
    return std::string("meaning");
  };
  const PhraseReplacement replace = [](std::string_view, std::string_view) {
    return std::optional<std::string>("[]");
  };
  const std::string replacements = TranslateRuns(*runs, lookup, replace);
  if (replacements.empty()) return 0;
  Json::Value value;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  if (!reader->parse(replacements.data(), replacements.data() + replacements.size(), &value, &errors))
    __builtin_trap();
  for (const Json::Value& change : value)
    for (const Json::Value& run : change["runs"])
      if (run["html"].asString().find('<') != std::string::npos) __builtin_trap();
  return 0;
}
