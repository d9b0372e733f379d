#pragma once
// A small literature database for the local search's tests, with the
// general literature type: an O'Brien title, authors "Li; Wang", an author
// "Author", a record only in the recycle bin, a favourite, notes, a full
// text, class labels and sub-folders.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/tools/search/LocalSearchTypes.h"
#include "Platform/Variant.h"
#include "tests/support/TempProgramFolder.h"

namespace LocalSearchTest {

using Columns = std::map<std::string, Variant>;
using Ids = std::vector<std::int32_t>;

// The fixture's dates: "today" for modified records, an old day for the rest.
inline constexpr double kToday = 46000.0;  // 2025-12-09
inline constexpr double kOldDay = 40000.0;

class LocalSearchFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  SqlConnection Sql() const;
  std::int32_t AddRecord(std::int32_t folder, const Columns& columns) const;
  std::int32_t AddFolder(std::int32_t parent, const std::string& name) const;
  void File(std::int32_t liid, std::int32_t folder) const;
  std::int32_t Label(std::int32_t liid, const std::string& title) const;

 public:
  Folivex::Test::TempProgramFolder home;
  CComPtr<IUserTable> db;
  CComPtr<ITemplate> type;

  // Folders: "课题" (100) below the root, "子课题" below it.
  std::int32_t topic = 0;
  std::int32_t subtopic = 0;
  // Records.
  std::int32_t obrien = 0;    // "O'Brien heart study", authors "Li; Wang", 2010, in 课题, note
  std::int32_t author = 0;    // "Author guidelines", author "Author", 2015, in 子课题, favourite, full text, label
  std::int32_t binned = 0;    // "heart failure" only in the recycle bin
  std::int32_t percent = 0;   // "50% of _cases_ \\ path", 2020, abstract, read 1, modified today, in 我的题录
  std::int32_t zero = 0;      // title "0", keyword "0", in 我的题录
  std::int32_t quoted = 0;    // title "say \"hi\"", in 临时题录
  std::int32_t labelKey = 0;  // CLID of "重要"
};

// The five rows a new dialog shows.
inline std::vector<SearchGridRow> DefaultRows() {
  return {{"", "所有字段", "模糊", ""},
          {"与", "主题词", "模糊", ""},
          {"与", "标题", "模糊", ""},
          {"与", "期刊名称", "模糊", ""},
          {"与", "摘要", "模糊", ""}};
}

}  // namespace LocalSearchTest
