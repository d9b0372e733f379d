#pragma once
// The order in which the record update searches the Chinese literature
// databases, as stored in "Config.xml": database numbers in decimal joined by
// ",". The settings page and the record update both read the text here, so
// that they agree on what a hand-edited text means.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace SearchPluginOrder {

struct Database {
  int Number;
  const char* Name;      // as the settings page lists it
  const char* PluginId;  // the search plug-in the record update takes
};

// CNKI (2), Wanfang (3) and Perioscan (4), in their default order.
std::span<const Database> Databases();
// Null for a number that is no Chinese database.
const Database* FindDatabase(int number);

// The database numbers of the text in its order: each piece between commas
// read as atoi reads it, pieces that are no database skipped, a repeated
// number kept each time. 2, 3, 4 when no piece names a database.
std::vector<int> Parse(std::string_view text);

// "2,3,4" for {2, 3, 4}: no comma at either end.
std::string Format(const std::vector<int>& numbers);

}  // namespace SearchPluginOrder
