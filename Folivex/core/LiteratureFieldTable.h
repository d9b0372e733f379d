#pragma once
// The numbering of the fields of a literature record. A record in memory is
// an array of field slots addressed by these ids, and the list columns, the
// editor, the exports and the saved column layouts all use them, so an id
// never changes meaning. Column names are those of table `Literature`.

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct LiteratureField {
  std::string_view name;
  int id;
  // The id of the field's formatted-text companion (FmtTitle for Title); 0
  // when it has none.
  int fmtId;
  // Whether the column-name map holds the field: the fields a user can see,
  // search, edit or export.
  bool inFieldIdMap;
};

// 83 rows in id order. Ids 53 (Fund) and 79 have no row: Fund is not a
// column of the record layout, only a name of the column-name map.
extern const std::array<LiteratureField, 83> LiteratureFieldTable;

// The id of the row whose column name equals `name` ignoring case; -1 for an
// empty name or one no row has.
int GetFieldIdByName(std::string_view name);

// The column name of the row with that id; nothing when no row has it.
std::optional<std::string_view> GetFieldNameById(int id);

// The id of the field's formatted-text companion; 0 for every field without.
int GetFmtFieldId(int id);

// Column name (exact case) to field id for the editing, search and
// configuration code: 66 entries, with "Email" for EMail (19) and three
// names the table lacks: "Fund" 53, "Factor" 179 (the journal impact factor,
// computed from the journal) and "ClassLabel" 180 (the record's class
// labels). It holds no LIID, ReadStatus, ReadTime, LITag or companion.
const std::map<std::string, int, std::less<>>& FieldIdMap();

inline constexpr int kFundFieldId = 53;
inline constexpr int kFactorFieldId = 179;
inline constexpr int kClassLabelFieldId = 180;

// The position of the first candidate equal to `text` ignoring case; -1 when
// none is. For testing a column or key name against a list written in place:
//   FindStringIndex(column, {"ModifyTime", "CreateTime", "AccessTime"})
int FindStringIndex(std::string_view text, std::initializer_list<std::string_view> candidates);
