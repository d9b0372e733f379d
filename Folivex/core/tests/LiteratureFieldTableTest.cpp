/*
 * Pins down the table of literature fields and the lookups built on it: name to id, id to name,
 * field to formatted companion, and the separate column-name map. The lookups differ on purpose in
 * what they accept: the name lookup ignores case, while the map is case-sensitive and holds names
 * that the table lacks.
 */
#include "Folivex/core/LiteratureFieldTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(LiteratureFieldTable, RowsAreUniqueAndInIdOrderWithoutFundAnd79) {
  std::set<std::string_view> names;
  // Starts below 0 because the first row, LIID, has id 0 and must pass the greater-than check.
  int previous = -1;
  for (const LiteratureField& field : LiteratureFieldTable) {
    EXPECT_GT(field.id, previous) << field.name;
    EXPECT_NE(field.id, 53);
    EXPECT_NE(field.id, 79);
    EXPECT_TRUE(names.insert(field.name).second) << field.name;
    previous = field.id;
  }
  EXPECT_EQ(LiteratureFieldTable.front().name, "LIID");
  EXPECT_EQ(LiteratureFieldTable.back().id, 84);
}

TEST(GetFieldIdByName, IgnoresCase) {
  // Factor gives -1 here although FieldIdMap knows it as 179, and a trailing blank is not trimmed.
  const std::pair<const char*, int> cases[] = {
      {"title", 7}, {"EMAIL", 19}, {"EMail", 19}, {"LIID", 0}, {"fmtcustom5", 74}, {"exallfolder", 84},
      {"Fund", -1},  // only in the column-name map
      {"Factor", -1}, {"", -1}, {"Title ", -1},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(GetFieldIdByName(name), id) << '"' << name << '"';
}

TEST(GetFieldNameById, NamesAndGaps) {
  EXPECT_EQ(GetFieldNameById(84), "ExAllFolder");
  EXPECT_EQ(GetFieldNameById(19), "EMail");
  EXPECT_EQ(GetFieldNameById(52), "Label");
  EXPECT_EQ(GetFieldNameById(54), "Custom1");
  // 53, 179 and 180 have names in FieldIdMap, yet there is no way back from these ids to a name.
  for (const int gap : {53, 79, -1, 85, 179, 180}) EXPECT_FALSE(GetFieldNameById(gap)) << gap;
}

TEST(GetFmtFieldId, CompanionsOfTheFormattedFields) {
  const std::pair<int, int> pairs[] = {{7, 59},  {8, 60},  {9, 61},  {10, 62}, {12, 63}, {13, 64},
                                       {14, 65}, {15, 66}, {16, 67}, {17, 68}, {49, 69}, {54, 70},
                                       {55, 71}, {56, 72}, {57, 73}, {58, 74}};
  for (const auto& [id, fmt] : pairs) {
    // For example 54 is Custom1 and gives 70, whose name must be FmtCustom1.
    EXPECT_EQ(GetFmtFieldId(id), fmt) << id;
    // The companion is named after its field.
    EXPECT_EQ("Fmt" + std::string(*GetFieldNameById(id)), *GetFieldNameById(fmt));
  }
  // 0 means no companion, though it is also the id of LIID. A companion such as 59 has none of its
  // own.
  for (const int id : {0, 11, 18, 53, 59, 79, 84, 500}) EXPECT_EQ(GetFmtFieldId(id), 0) << id;
}

TEST(FieldIdMap, HoldsTheVisibleFieldsAndThreeExtraNames) {
  const auto& map = FieldIdMap();
  EXPECT_EQ(map.size(), 66u);
  const std::pair<const char*, int> present[] = {
      {"Fund", 53}, {"Factor", 179}, {"ClassLabel", 180}, {"Email", 19}, {"Title", 7},
      {"ModifyTime", 2}, {"ExAllFolder", 84}, {"Label", 52}, {"Custom5", 58},
  };
  for (const auto& [name, id] : present) {
    const auto it = map.find(name);
    ASSERT_NE(it, map.end()) << name;
    EXPECT_EQ(it->second, id) << name;
  }
  // Spelling matters here: Email is present with 19, but EMail, the table's own name for that id,
  // is not.
  for (const char* absent : {"EMail", "title", "LIID", "ReadStatus", "ReadTime", "LITag", "FmtTitle"}) {
    EXPECT_EQ(map.count(absent), 0u) << absent;
  }
}

TEST(FindStringIndex, FirstCandidateEqualIgnoringCase) {
  EXPECT_EQ(FindStringIndex("magazine", {"Title", "Magazine"}), 1);
  // Both candidates match, and the lower index wins.
  EXPECT_EQ(FindStringIndex("MAGAZINE", {"Magazine", "magazine"}), 0);
  EXPECT_EQ(FindStringIndex("magazine", {}), -1);
  EXPECT_EQ(FindStringIndex("Mag", {"Magazine"}), -1);
  EXPECT_EQ(FindStringIndex("", {"Title"}), -1);
}

}  // namespace
