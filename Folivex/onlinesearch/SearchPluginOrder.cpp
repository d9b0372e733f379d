#include "Folivex/onlinesearch/SearchPluginOrder.h"

#include <array>

#include "SRC/StringTokenizer.h"
#include "SRC/Utility.h"

namespace SearchPluginOrder {

namespace {

// The plug-in ids are the class ids the search plug-ins register with; the
// numbers are stored in users' "Config.xml" files. Neither may change.
constexpr std::array<Database, 3> kDatabases{{
    {2, "CNKI数据库", "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}"},
    {3, "万方数据库", "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}"},
    {4, "Perioscan数据库", "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}"},
}};

}  // namespace

std::span<const Database> Databases() { return kDatabases; }

const Database* FindDatabase(int number) {
  for (const Database& database : kDatabases)
    if (database.Number == number) return &database;
  return nullptr;
}

std::vector<int> Parse(std::string_view text) {
  std::vector<int> numbers;
  CStringTokenizer tokenizer;
  tokenizer.Split(text, ",", true, true);
  for (const std::string& piece : tokenizer.Tokens()) {
    const int number = ParseLeadingInt(piece);
    if (FindDatabase(number)) numbers.push_back(number);
  }
  if (numbers.empty())
    for (const Database& database : kDatabases) numbers.push_back(database.Number);
  return numbers;
}

std::string Format(const std::vector<int>& numbers) {
  std::string text;
  for (int number : numbers) {
    if (!text.empty()) text += ',';
    text += std::to_string(number);
  }
  return text;
}

}  // namespace SearchPluginOrder
