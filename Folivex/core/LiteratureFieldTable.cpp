/*
 * Translates between literature column names and field ids from one constant table. The lookups by
 * name and by id scan its rows from the front on every call, whereas the column-name map is built
 * from the same rows once and then reused. Name scans ignore ASCII case; the map does not.
 */
#include "Folivex/core/LiteratureFieldTable.h"

#include <algorithm>

namespace {

// Only A to Z are folded, so the result does not depend on the locale and bytes outside ASCII must
// match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The size test must come first: std::equal takes its length from a alone and would read past
  // the end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// Find rows by id, not by position: the gap at 53 puts Custom1, id 54, at index 53. A companion id
// of 0 can mean none because 0 is LIID, which is no field's companion.
const std::array<LiteratureField, 83> LiteratureFieldTable = {{
    {"LIID", 0, 0, false},
    {"ReadStatus", 1, 0, false},
    {"ModifyTime", 2, 0, true},
    {"CreateTime", 3, 0, true},
    {"ReadTime", 4, 0, false},
    {"LITag", 5, 0, false},
    {"Type", 6, 0, true},
    {"Title", 7, 59, true},
    {"TITrans", 8, 60, true},
    {"Abstract", 9, 61, true},
    {"ABTrans", 10, 62, true},
    {"NOID", 11, 0, true},
    {"Theme", 12, 63, true},
    {"ThemeTrans", 13, 64, true},
    {"Keyword", 14, 65, true},
    {"KWTrans", 15, 66, true},
    {"Author", 16, 67, true},
    {"AuthorTrans", 17, 68, true},
    {"AuthorAddress", 18, 0, true},
    {"EMail", 19, 0, true},
    {"AuthorIntro", 20, 0, true},
    {"Editor", 21, 0, true},
    {"EditorTrans", 22, 0, true},
    {"Magazine", 23, 0, true},
    {"MagazineAB", 24, 0, true},
    {"MagazineAlias", 25, 0, true},
    {"MagazineTrans", 26, 0, true},
    {"PubYear", 27, 0, true},
    {"TotalVol", 28, 0, true},
    {"Vol", 29, 0, true},
    {"Issue", 30, 0, true},
    {"PageNum", 31, 0, true},
    {"TotalPage", 32, 0, true},
    {"Version", 33, 0, true},
    {"PubPlace", 34, 0, true},
    {"PubPlaceTrans", 35, 0, true},
    {"Publisher", 36, 0, true},
    {"PublisherTrans", 37, 0, true},
    {"PubDate", 38, 0, true},
    {"City", 39, 0, true},
    {"Translator", 40, 0, true},
    {"WorksType", 41, 0, true},
    {"Language", 42, 0, true},
    {"PubType", 43, 0, true},
    {"CarrierType", 44, 0, true},
    {"PubPeriod", 45, 0, true},
    {"AccessTime", 46, 0, true},
    {"DBName", 47, 0, true},
    {"DBProvider", 48, 0, true},
    {"Refs", 49, 69, true},
    {"ISSN", 50, 0, true},
    {"AccessNum", 51, 0, true},
    {"Label", 52, 0, true},
    {"Custom1", 54, 70, true},
    {"Custom2", 55, 71, true},
    {"Custom3", 56, 72, true},
    {"Custom4", 57, 73, true},
    {"Custom5", 58, 74, true},
    {"FmtTitle", 59, 0, false},
    {"FmtTITrans", 60, 0, false},
    {"FmtAbstract", 61, 0, false},
    {"FmtABTrans", 62, 0, false},
    {"FmtTheme", 63, 0, false},
    {"FmtThemeTrans", 64, 0, false},
    {"FmtKeyword", 65, 0, false},
    {"FmtKWTrans", 66, 0, false},
    {"FmtAuthor", 67, 0, false},
    {"FmtAuthorTrans", 68, 0, false},
    {"FmtRefs", 69, 0, false},
    {"FmtCustom1", 70, 0, false},
    {"FmtCustom2", 71, 0, false},
    {"FmtCustom3", 72, 0, false},
    {"FmtCustom4", 73, 0, false},
    {"FmtCustom5", 74, 0, false},
    {"DOI", 75, 0, true},
    {"BerefCount", 76, 0, true},
    {"RefCount", 77, 0, true},
    {"Remark", 78, 0, true},
    {"ExFullFile", 80, 0, true},
    {"ExCorrelatedFile", 81, 0, true},
    {"ExUrl", 82, 0, true},
    {"ExImage", 83, 0, true},
    {"ExAllFolder", 84, 0, true},
}};

int GetFieldIdByName(std::string_view name) {
  if (name.empty()) return -1;
  for (const LiteratureField& field : LiteratureFieldTable) {
    if (EqualsNoCase(field.name, name)) return field.id;
  }
  return -1;
}

std::optional<std::string_view> GetFieldNameById(int id) {
  for (const LiteratureField& field : LiteratureFieldTable) {
    // The view refers to a string literal of the table, so it stays valid while the program runs.
    if (field.id == id) return field.name;
  }
  return std::nullopt;
}

int GetFmtFieldId(int id) {
  for (const LiteratureField& field : LiteratureFieldTable) {
    // Title, 7, gives 59, while 59 itself gives 0, the same answer as an id without a row.
    if (field.id == id) return field.fmtId;
  }
  return 0;
}

const std::map<std::string, int, std::less<>>& FieldIdMap() {
  static const std::map<std::string, int, std::less<>> map = [] {
    std::map<std::string, int, std::less<>> names;
    // Row 19 goes in as "Email", so looking up "EMail" in the map fails, although GetFieldIdByName
    // accepts either spelling.
    for (const LiteratureField& field : LiteratureFieldTable) {
      // The map's callers spell the e-mail column "Email".
      if (field.inFieldIdMap) names.emplace(field.id == 19 ? "Email" : std::string(field.name), field.id);
    }
    // These ids have no row, so GetFieldNameById cannot turn them back into names.
    names.emplace("Fund", kFundFieldId);
    names.emplace("Factor", kFactorFieldId);
    names.emplace("ClassLabel", kClassLabelFieldId);
    return names;
  }();
  return map;
}

// The text "createtime" against {"ModifyTime", "CreateTime"} gives 1. Empty text can match an
// empty candidate, unlike in GetFieldIdByName.
int FindStringIndex(std::string_view text, std::initializer_list<std::string_view> candidates) {
  int index = 0;
  for (const std::string_view candidate : candidates) {
    if (EqualsNoCase(candidate, text)) return index;
    ++index;
  }
  return -1;
}
