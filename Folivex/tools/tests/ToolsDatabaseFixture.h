#pragma once
// A literature database of its own for each test of the library tools,
// made from the build's template, opened through the engine, with helpers
// that plant records, folders, notes, attachments and labels straight
// through SQL.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ToolsTest {

// Column name -> value of a new record.
using Columns = std::map<std::string, Variant>;
using Ids = std::vector<std::int32_t>;

class ToolsDatabase {
 public:
  ToolsDatabase();

  IUserTable* Db() const { return db_.Get(); }
  const Folivex::Test::TempProgramFolder& Home() const { return home_; }
  const CComPtr<IUserTable>& DbPtr() const { return db_; }
  SqlConnection Sql() const;
  std::string Scalar(const std::string& sql, const SqlParams& params = {}) const;

  // A record with those columns filed into the folders (none: lies in no
  // folder); its LIID.
  std::int32_t AddRecord(const Columns& columns, const Ids& folders) const;
  void File(std::int32_t liid, std::int32_t folder) const;
  std::int32_t AddFolder(std::int32_t parent, const std::string& name) const;
  void SetNote(std::int32_t liid, const std::string& text) const;
  void Attach(std::int32_t liid, std::int32_t tag, const std::string& title = "附件",
              const std::string& link = "/tmp/file.pdf") const;
  // The label's CLID, made when no label has that title.
  std::int32_t Label(std::int32_t liid, const std::string& title) const;
  // The LIIDs that lie in a folder.
  Ids InFolder(std::int32_t folder) const;

 private:
  Folivex::Test::TempProgramFolder home_;
  CComPtr<IUserTable> db_;
};

// An OLE automation date for a day of 2024 and an hour: times that order.
double Day(int day, int hour = 0);

}  // namespace ToolsTest
