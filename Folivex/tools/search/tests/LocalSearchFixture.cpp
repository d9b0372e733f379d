/*
 * Builds the small database the searches run on. SetUp creates it from a template, opens it, loads
 * the literature type and then files records through plain SQL, keeping the new ids in members for
 * the tests to compare with. The helpers all reach the database through Sql(), so db must be open
 * before the first of them is called.
 */
#include "Folivex/tools/search/tests/LocalSearchFixture.h"

#include <optional>

#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"

namespace LocalSearchTest {

void LocalSearchFixture::SetUp() {
  const auto path = home.Path() / "DB" / "文献库.fvd";
  std::filesystem::create_directories(path.parent_path());
  FolIO::Test::MakeTemplateDatabase(path);
  ASSERT_EQ(CreateInstance(CLSID_UserTable, &db), S_OK);
  ASSERT_EQ(db->Open(path.string(), ""), S_OK);
  CComPtr<ITemplates> templates;
  ASSERT_EQ(CreateInstance(CLSID_Templates, &templates), S_OK);
  ASSERT_EQ(templates->Load(Variant((Folivex::Test::BuildProgramFolder() / "Template.xml").string())), S_OK);
  ASSERT_EQ(templates->GetTemplate(Variant(FormatGuid(kGeneralTemplateGuid)), &type), S_OK);

  // The order matters: each folder needs its parent's id, and the records below need the folders'
  // ids.
  topic = AddFolder(1, "课题");
  subtopic = AddFolder(topic, "子课题");
  AddFolder(99, "已删除的目录");
  // Each record gets this day explicitly, so that only the one modified on kToday falls into a
  // range around that day.
  const Variant old = Variant::Date(kOldDay);
  obrien = AddRecord(topic, {{"Title", Variant("O'Brien heart study")},
                             {"Author", Variant("Li; Wang")},
                             {"PubYear", Variant(2010)},
                             {"Note", Variant("heart rate note")},
                             {"CreateTime", old},
                             {"ModifyTime", old}});
  author = AddRecord(subtopic, {{"Title", Variant("Author guidelines")},
                                {"Author", Variant("Author")},
                                {"PubYear", Variant(2015)},
                                {"ReadStatus", Variant(2)},
                                {"CreateTime", old},
                                {"ModifyTime", old}});
  // A second filing of the same record: author now lies both in the sub-folder and in folder 5,
  // and a search should still list it once.
  File(author, 5);
  Sql().Execute("INSERT INTO Adjunct(TableID,LIID,Title,Tag) VALUES(1,?,'全文',1)", {Variant(author)});
  labelKey = Label(author, "重要");
  binned = AddRecord(99, {{"Title", Variant("heart failure")}, {"CreateTime", old}, {"ModifyTime", old}});
  // The title holds the percent sign, underscore and backslash that a LIKE pattern could misread.
  // The modification time is noon, half a day after kToday, so a range given in whole days has to
  // cover the hours as well.
  percent = AddRecord(2, {{"Title", Variant("50% of _cases_ \\ path")},
                          {"PubYear", Variant(2020)},
                          {"Abstract", Variant("abc")},
                          {"ReadStatus", Variant(1)},
                          {"CreateTime", old},
                          {"ModifyTime", Variant::Date(kToday + 0.5)}});
  zero = AddRecord(2, {{"Title", Variant("0")}, {"Keyword", Variant("0")}, {"CreateTime", old}, {"ModifyTime", old}});
  quoted = AddRecord(3, {{"Title", Variant("say \"hi\"")}, {"CreateTime", old}, {"ModifyTime", old}});
}

// Throws on failure, since a gtest fatal assertion cannot be used in a function that returns a
// value.
SqlConnection LocalSearchFixture::Sql() const {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(db->GetConnection(&connection));
  return SqlConnection(connection.Get());
}

// Turns the columns into one INSERT with a placeholder for each value. The map is sorted by name,
// so Title and PubYear give "PubYear,Title" with "?,?", and the values are pushed in that same
// order. Note is held back because its text lives in a table of its own.
std::int32_t LocalSearchFixture::AddRecord(std::int32_t folder, const Columns& columns) const {
  const SqlConnection sql = Sql();
  std::string names, marks;
  SqlParams values;
  std::optional<Variant> note;
  for (const auto& [name, value] : columns) {
    if (name == "Note") {
      note = value;
      continue;
    }
    names += (names.empty() ? "" : ",") + name;
    marks += marks.empty() ? "?" : ",?";
    values.push_back(value);
  }
  sql.Execute("INSERT INTO Literature(" + names + ") VALUES(" + marks + ")", values);
  // Must be read before the inserts below, which replace the connection's last id with their own.
  const auto liid = static_cast<std::int32_t>(sql.LastInsertId());
  if (note) {
    sql.Execute("INSERT INTO Note(LIID,Content) VALUES(?,?)", {Variant(liid), *note});
    // The last id is now that of the note. Record and note point at each other: the note through
    // LIID, the record through NOID.
    sql.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(sql.LastInsertId()), Variant(liid)});
  }
  File(liid, folder);
  return liid;
}

// The last id belongs to a connection, so this relies on both Sql() calls wrapping the one that db
// holds.
std::int32_t LocalSearchFixture::AddFolder(std::int32_t parent, const std::string& name) const {
  Sql().Execute("INSERT INTO Folder(Name,ParentID) VALUES(?,?)", {Variant(name), Variant(parent)});
  return static_cast<std::int32_t>(Sql().LastInsertId());
}

void LocalSearchFixture::File(std::int32_t liid, std::int32_t folder) const {
  Sql().Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(?,?)", {Variant(folder), Variant(liid)});
}

// Creates a new label on each call, even for a title already in use, attaches the record and
// returns the label's key.
std::int32_t LocalSearchFixture::Label(std::int32_t liid, const std::string& title) const {
  const SqlConnection sql = Sql();
  sql.Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES(?,0)", {Variant(title)});
  const auto clid = static_cast<std::int32_t>(sql.LastInsertId());
  sql.Execute("INSERT INTO ClassLabelNexus(CLID,LIID) VALUES(?,?)", {Variant(clid), Variant(liid)});
  return clid;
}

}  // namespace LocalSearchTest
