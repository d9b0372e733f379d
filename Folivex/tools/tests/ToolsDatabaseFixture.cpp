/*
 * Sets up a temporary literature database and plants rows in it for tests. The constructor makes
 * the file from the template and opens it as db_. The helpers then take a connection from db_
 * through Sql(), so they depend on that opening having worked. Those that create a row return its
 * id, which the caller passes on to file, label or annotate the record.
 */
#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ClassRegistry.h"

#include <algorithm>

namespace ToolsTest {

ToolsDatabase::ToolsDatabase() {
  const auto path = home_.Path() / "DB" / "文献库.fvd";
  // The DB folder has to exist before the template database is written into it.
  std::filesystem::create_directories(path.parent_path());
  FolIO::Test::MakeTemplateDatabase(path);
  EXPECT_EQ(CreateInstance(CLSID_UserTable, &db_), S_OK);
  EXPECT_EQ(db_->Open(path.string(), ""), S_OK);
}

SqlConnection ToolsDatabase::Sql() const {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(db_->GetConnection(&connection));
  return SqlConnection(connection.Get());
}

std::string ToolsDatabase::Scalar(const std::string& sql, const SqlParams& params) const {
  return Sql().Scalar(sql, params);
}

std::int32_t ToolsDatabase::AddRecord(const Columns& columns, const Ids& folders) const {
  // One connection object does the insert and then reports the id of the new row.
  const SqlConnection sql = Sql();
  std::string names;
  std::string marks;
  SqlParams values;
  for (const auto& [name, value] : columns) {
    // Names, marks and values grow in step, so columns A and B give "A,B" and "?,?" with two
    // values in the same order. Names go into the statement as plain text and must be real column
    // names; only values are bound.
    names += (names.empty() ? "" : ",") + name;
    marks += marks.empty() ? "?" : ",?";
    values.push_back(value);
  }
  // An empty column list would not be valid SQL, so a record without columns takes the table's
  // defaults.
  if (names.empty())
    sql.Execute("INSERT INTO Literature DEFAULT VALUES");
  else
    sql.Execute("INSERT INTO Literature(" + names + ") VALUES(" + marks + ")", values);
  const auto liid = static_cast<std::int32_t>(sql.LastInsertId());
  for (const std::int32_t folder : folders) File(liid, folder);
  return liid;
}

void ToolsDatabase::File(std::int32_t liid, std::int32_t folder) const {
  Sql().Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(?,?)", {Variant(folder), Variant(liid)});
}

std::int32_t ToolsDatabase::AddFolder(std::int32_t parent, const std::string& name) const {
  const SqlConnection sql = Sql();
  sql.Execute("INSERT INTO Folder(Name,ParentID) VALUES(?,?)", {Variant(name), Variant(parent)});
  return static_cast<std::int32_t>(sql.LastInsertId());
}

void ToolsDatabase::SetNote(std::int32_t liid, const std::string& text) const {
  const SqlConnection sql = Sql();
  sql.Execute("INSERT INTO Note(LIID,Content) VALUES(?,?)", {Variant(liid), Variant(text)});
  // The id of the new note is read before the UPDATE runs, and links the record back to its note.
  sql.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(sql.LastInsertId()), Variant(liid)});
}

void ToolsDatabase::Attach(std::int32_t liid, std::int32_t tag, const std::string& title,
                           const std::string& link) const {
  Sql().Execute("INSERT INTO Adjunct(TableID,LIID,Title,Link,Tag) VALUES(1,?,?,?,?)",
                {Variant(liid), Variant(title), Variant(link), Variant(tag)});
}

std::int32_t ToolsDatabase::Label(std::int32_t liid, const std::string& title) const {
  const SqlConnection sql = Sql();
  std::string clid = sql.Scalar("SELECT CLID FROM ClassLabel WHERE Title=?", {Variant(title)});
  if (clid.empty()) {
    // The new label's index is the number of labels so far: with three present it gets 3.
    sql.Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES(?,(SELECT COUNT(*) FROM ClassLabel))",
                {Variant(title)});
    clid = std::to_string(sql.LastInsertId());
  }
  // A liid of 0 only finds or creates the label and attaches it to no record.
  if (liid) sql.Execute("INSERT INTO ClassLabelNexus(CLID,LIID) VALUES(?,?)", {Variant(clid), Variant(liid)});
  return std::stoi(clid);
}

Ids ToolsDatabase::InFolder(std::int32_t folder) const {
  Ids ids;
  // DISTINCT lists a record once even if it was filed twice, and the order lets a test compare the
  // result directly.
  Sql().ForEach("SELECT DISTINCT LIID FROM FolderNexus WHERE FOID=? ORDER BY LIID", {Variant(folder)},
                [&](int, const char* const* values, const int*) {
                  ids.push_back(std::atoi(values[0]));
                  return 1;
                });
  return ids;
}

// Hours are fractions of a day: Day(2, 6) is 45292 + 2 + 0.25 = 45294.25.
double Day(int day, int hour) { return 45292.0 + day + hour / 24.0; }

}  // namespace ToolsTest
