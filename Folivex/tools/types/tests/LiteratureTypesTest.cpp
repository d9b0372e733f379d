// Literature types without a display: saving rows (in place and after a
// reorder), names, new types and renames written at once, deletes that
// convert records (and keep everything when a write fails), restoring from
// a defaults file, and passing a type through a file, each on a real
// database and the shipped "Template.xml" in a program folder of its own.

#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/ITemplates.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/tools/types/LiteratureTypeEditor.h"
#include "Folivex/tools/types/LiteratureTypeExchange.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/ErrorManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

using namespace ToolsTest;

namespace {

// A type GUID in lower case without braces.
std::string OtherSpelling(std::string guid) {
  std::erase(guid, '{');
  std::erase(guid, '}');
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  // "{041D4F77-…}" comes out as "041d4f77-…".
  for (char& c : guid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return guid;
}

// The first three must match the shipped "Template.xml": SetUp finds the general type by its GUID,
// and the tests expect the other two for 期刊 and 图书. The fourth must belong to no shipped type, or
// the import cases for a new GUID would meet a conflict.
constexpr const char* kGeneralGuid = "{041D4F77-279E-4405-0001-4388361B9CFF}";
constexpr const char* kJournalGuid = "{041D4F77-279E-4405-0002-4388361B9CFF}";
constexpr const char* kBookGuid = "{041D4F77-279E-4405-0003-4388361B9CFF}";
constexpr const char* kOtherGuid = "{6B1F2E55-0C0A-4E39-9D77-0123456789AB}";

std::vector<std::string> Names(const std::vector<tagTypeFieldRow>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.name);
  return names;
}

// A type as a template file holds it: name, shown mark and caption of
// each field.
struct FieldState {
  std::string name;
  std::string caption;
  bool shown;
  // Comparing whole lists of these checks the order, captions and marks of a type's fields at
  // once.
  bool operator==(const FieldState&) const = default;
};

std::vector<FieldState> FieldsOf(ITemplate* type) {
  std::vector<FieldState> fields;
  std::int32_t count = 0;
  ThrowIfFailed(type->GetFieldCount(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(type->GetField(Variant(i), &field));
    FieldState state;
    VARIANT_BOOL show = VARIANT_FALSE;
    field->GetName(&state.name);
    field->GetCaption(&state.caption);
    field->GetShow(&show);
    // VARIANT_TRUE is -1 rather than 1, so the mark is compared with VARIANT_FALSE.
    state.shown = show != VARIANT_FALSE;
    fields.push_back(state);
  }
  return fields;
}

// One template file written by hand.
std::string TemplateFile(const std::string& types) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TEMPLATES>" + types + "</TEMPLATES>";
}

std::string OneType(const std::string& guid, const std::string& name, const std::string& fields) {
  // The arguments go in unescaped, so they must already be valid in XML. A malformed GUID is
  // passed on as it is, which the test of malformed files uses.
  return "<TEMPLATE GUID=\"" + guid + "\" NAME=\"" + name + "\" BUILTIN=\"false\">" + fields + "</TEMPLATE>";
}

// Gives each test a fresh program folder, database and editor. The editor works on the same
// collection object as the system manager, so a test can reload that collection in place and go on
// using the editor.
class LiteratureTypesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy must exist before Load, and the general type must be looked up before the editor is
    // made, since the editor receives it as an argument.
    db.Home().CopyFromBuild("Template.xml");
    CSysManager* manager = GetSysManager();
    ASSERT_EQ(CreateInstance(CLSID_Templates, &manager->m_pTemplates), S_OK);
    ASSERT_EQ(manager->m_pTemplates->Load(Variant(TemplatePath().string())), S_OK);
    ASSERT_EQ(manager->m_pTemplates->GetTemplate(Variant(kGeneralGuid), &manager->m_pCurTemplate), S_OK);
    // The write step is the manager's ReloadTemplates. The tests read "Template.xml" afterwards to
    // see that a change has reached the disk.
    editor.emplace(manager->m_pTemplates, manager->m_pCurTemplate, db.DbPtr(),
                   [] { return GetSysManager()->ReloadTemplates(); });
  }
  void TearDown() override { CSysManagerHolder::Reset(); }

  std::filesystem::path TemplatePath() const { return db.Home().Path() / "Template.xml"; }

  // The collection as the file now holds it.
  CComPtr<ITemplates> Written() const {
    // A separate collection loaded from disk, so a check against it cannot pass on what is only in
    // memory.
    CComPtr<ITemplates> file;
    EXPECT_EQ(CreateInstance(CLSID_Templates, &file), S_OK);
    EXPECT_EQ(file->Load(Variant(TemplatePath().string())), S_OK);
    return file;
  }
  // Null when the file does not list the GUID, which the delete test relies on.
  CComPtr<ITemplate> WrittenType(const std::string& guid) const {
    CComPtr<ITemplate> type;
    Written()->GetTemplate(Variant(guid), &type);
    return type;
  }

  // Writing "Template.xml" fails while a folder stands in its place.
  void BlockTemplateFile() const {
    // The old content is lost here, so a test that compares the file must read it beforehand.
    std::filesystem::remove(TemplatePath());
    std::filesystem::create_directory(TemplatePath());
  }
  // Leaves no "Template.xml" at all. A test that goes on to read the file has to have it written
  // again first.
  void UnblockTemplateFile() const { std::filesystem::remove(TemplatePath()); }

  std::int32_t RecordOfType(const std::string& guid) const {
    return db.AddRecord({{"Title", Variant("记录")}, {"Type", Variant(guid)}}, {1});
  }
  std::string TypeOf(std::int32_t liid) const {
    return db.Scalar("SELECT Type FROM Literature WHERE LIID=?", {Variant(liid)});
  }

  // The editor is declared after the database it points to, so it is destroyed before it.
  ToolsDatabase db;
  std::optional<CLiteratureTypeEditor> editor;
};

TEST_F(LiteratureTypesTest, ListsEveryTypeButTheGeneralOneWithItsRowsSplit) {
  const auto names = editor->TypeNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "期刊");
  EXPECT_EQ(std::ranges::count(names, std::string("通用")), 0);
  EXPECT_EQ(editor->GetGuid("期刊"), kJournalGuid);
  // An unknown name gives an empty text rather than an error.
  EXPECT_EQ(editor->GetGuid("没有"), "");

  const TypeRows rows = editor->LoadRows(editor->FindByName("期刊").Get());
  // All four special fields come in this fixed order, and the loop below checks that none of them
  // is listed as well.
  EXPECT_EQ(Names(rows.special), (std::vector<std::string>{"ExFullFile", "ExCorrelatedFile", "ExImage", "NOID"}));
  ASSERT_FALSE(rows.listed.empty());
  for (const auto& row : rows.listed) EXPECT_FALSE(IsSpecialTypeField(row.name)) << row.name;
  const auto title = std::ranges::find(rows.listed, std::string("Title"), &tagTypeFieldRow::name);
  ASSERT_NE(title, rows.listed.end());
  EXPECT_EQ(title->generalCaption, "标题");
}

TEST_F(LiteratureTypesTest, SaveAfterAReorderGivesTheListedFieldsThenTheSpecialOnesNotShown) {
  TypeRows rows = editor->LoadRows(editor->FindByName("期刊").Get());
  // Reversing puts every field of the list in a new order, so a save that ignored the order could
  // not pass.
  std::ranges::reverse(rows.listed);
  rows.listed.front().caption = "  倒数第一  ";
  // The special rows are marked as shown on purpose. The expected fields below have them not
  // shown, which proves that a rebuild ignores their marks.
  for (auto& row : rows.special) row.shown = true;
  ASSERT_TRUE(editor->Save("期刊", rows, true));

  // Built after the save, because Save trims the captions in the rows it is given. The first row
  // is therefore expected as "倒数第一", without its blanks.
  std::vector<FieldState> expected;
  for (const auto& row : rows.listed) expected.push_back({row.name, row.caption, row.shown});
  for (const auto& row : rows.special) expected.push_back({row.name, row.caption, false});
  EXPECT_EQ(rows.listed.front().caption, "倒数第一") << "captions are trimmed";
  EXPECT_EQ(FieldsOf(editor->FindByName("期刊").Get()), expected);
  // Memory and file are checked separately, since a save that changed only the collection would
  // pass the line above.
  EXPECT_EQ(FieldsOf(WrittenType(kJournalGuid).Get()), expected) << "written at once";
}

TEST_F(LiteratureTypesTest, SaveInPlaceSetsCaptionsAndMarksByName) {
  TypeRows rows = editor->LoadRows(editor->FindByName("图书").Get());
  // Taken before the save, as the type itself is changed in place.
  const auto before = FieldsOf(editor->FindByName("图书").Get());
  rows.listed[0].caption = "书名";
  rows.listed[0].shown = false;
  ASSERT_TRUE(editor->Save("图书", rows, false));
  auto after = FieldsOf(WrittenType(kBookGuid).Get());
  ASSERT_EQ(after.size(), before.size()) << "the order and the special fields stay";
  EXPECT_EQ(after[0], (FieldState{rows.listed[0].name, "书名", false}));
  // With the one edited field put back, the two lists must be equal, which shows that no other
  // field was touched. The size was asserted first, so index 0 is there.
  after[0] = before[0];
  EXPECT_EQ(after, before);
}

TEST_F(LiteratureTypesTest, AShownRowWithABlankCaptionChangesNothing) {
  struct Case {
    const char* label;
    std::string caption;
    bool shown;
    bool saved;
  };
  // The third caption is the UTF-8 form of the ideographic space, which a trim that knows only
  // ASCII blanks would let pass. The case that saves comes last, so the refused ones all start
  // from the unchanged type.
  const Case cases[] = {
      {"empty and shown", "", true, false},
      {"blanks and shown", " \t ", true, false},
      {"ideographic blanks and shown", "\xE3\x80\x80", true, false},
      {"empty and not shown is saved empty", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto before = FieldsOf(editor->FindByName("期刊").Get());
    const std::string fileBefore = db.Home().ReadFile("Template.xml");
    TypeRows rows = editor->LoadRows(editor->FindByName("期刊").Get());
    // The order is changed too, so that Save is asked to rebuild the type. Had it cleared the
    // fields before checking the captions, the comparison with the earlier state would show it.
    std::ranges::reverse(rows.listed);
    rows.listed[2].caption = c.caption;
    rows.listed[2].shown = c.shown;
    // Starts at -1, so the 2 expected below can only have come from Save.
    int emptyRow = -1;
    EXPECT_EQ(editor->Save("期刊", rows, true, &emptyRow), c.saved);
    if (c.saved) {
      // After the reorder, listed row 2 is also field 2 of the type.
      EXPECT_EQ(FieldsOf(editor->FindByName("期刊").Get())[2].caption, "");
    } else {
      EXPECT_EQ(emptyRow, 2);
      EXPECT_EQ(FieldsOf(editor->FindByName("期刊").Get()), before) << "no truncated type";
      EXPECT_EQ(db.Home().ReadFile("Template.xml"), fileBefore);
    }
  }
}

TEST_F(LiteratureTypesTest, ASaveThatCannotBeWrittenPutsTheFieldsBack) {
  const auto before = FieldsOf(editor->FindByName("期刊").Get());
  TypeRows rows = editor->LoadRows(editor->FindByName("期刊").Get());
  std::ranges::reverse(rows.listed);
  // The rows are valid, so the save gets as far as the write and fails there. By then the type in
  // memory may have been rebuilt and has to be put back.
  BlockTemplateFile();
  EXPECT_THROW(editor->Save("期刊", rows, true), CComError);
  EXPECT_EQ(FieldsOf(editor->FindByName("期刊").Get()), before);

  // A row naming a field the type lacks stops the save before any change.
  UnblockTemplateFile();
  // Loaded again because the earlier rows were reversed, while this part tests the save by field
  // name.
  rows = editor->LoadRows(editor->FindByName("期刊").Get());
  // The good change stands in the first row and the unknown field in the last. A save that applied
  // rows as it went would leave "改了" behind, and the comparison would catch it.
  rows.listed[0].caption = "改了";
  rows.listed.back().name = "NoSuchField";
  EXPECT_THROW(editor->Save("期刊", rows, false), CComError);
  EXPECT_EQ(FieldsOf(editor->FindByName("期刊").Get()), before);
}

TEST_F(LiteratureTypesTest, NamesAreTrimmedAndCheckedAgainstEveryType) {
  struct Case {
    const char* name;
    std::optional<std::string> refusal;
  };
  // The names with blanks show that trimming comes before both checks: "   " counts as blank and "
  // 期刊 " as taken. 通用 is refused although TypeNames leaves it out.
  const Case cases[] = {
      {"", "请输入文献类型名称"},
      {"   ", "请输入文献类型名称"},
      {"期刊", "该文献类型已存在请重新输入"},
      {"  期刊 ", "该文献类型已存在请重新输入"},
      {"通用", "该文献类型已存在请重新输入"},
      {"我的类型", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(editor->CheckName(c.name), c.refusal) << c.name;
}

TEST_F(LiteratureTypesTest, NewTypesAndRenamesAreWrittenAtOnce) {
  editor->AddType("临床指南");
  // The GUID is made when the type is added, so it has to be asked for. It then identifies the
  // type in the file through the rename below.
  const std::string guid = editor->GetGuid("临床指南");
  ASSERT_FALSE(guid.empty());
  EXPECT_FALSE(editor->IsBuiltIn("临床指南"));
  const CComPtr<ITemplate> written = WrittenType(guid);
  ASSERT_TRUE(written);
  const auto fields = FieldsOf(written.Get());
  EXPECT_EQ(fields.size(), FieldsOf(GetSysManager()->m_pCurTemplate.Get()).size());
  std::vector<std::string> shown;
  for (const auto& f : fields)
    if (f.shown) shown.push_back(f.name);
  // Sorted because only the set of shown fields matters here, not their place in the type. The
  // expected names are in sorted order for the same reason.
  std::ranges::sort(shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"Abstract", "ExAllFolder", "ExFullFile", "ExUrl", "NOID", "Title"}));

  editor->RenameType("临床指南", "专家共识");
  std::string name;
  // Found by the old GUID, which shows that a rename keeps the type's identity and with it the
  // link from its records.
  WrittenType(guid)->GetName(&name);
  EXPECT_EQ(name, "专家共识");

  // From here on no write can succeed, so the rename and the new type must both be taken back in
  // memory.
  BlockTemplateFile();
  EXPECT_THROW(editor->RenameType("专家共识", "别的名字"), CComError);
  EXPECT_EQ(editor->GetGuid("专家共识"), guid) << "the name comes back";
  EXPECT_THROW(editor->AddType("写不进去"), CComError);
  EXPECT_TRUE(editor->GetGuid("写不进去").empty());
}

TEST_F(LiteratureTypesTest, DeleteConvertsTheRecordsOrKeepsBoth) {
  editor->AddType("待删类型");
  const std::string guid = editor->GetGuid("待删类型");
  // The engine reads a type GUID in any letter case, with or without
  // braces: so are the records of the type counted and converted.
  const std::int32_t first = RecordOfType(guid);
  // The three records spell one GUID in three ways: as the collection gives it, in lower case
  // without braces, and in lower case with them. A plain text comparison would count one of them
  // instead of three.
  const std::int32_t second = RecordOfType(OtherSpelling(guid));
  const std::int32_t third = RecordOfType("{" + OtherSpelling(guid) + "}");
  const std::int32_t journal = RecordOfType(kJournalGuid);
  EXPECT_EQ(editor->CountRecords("待删类型"), 3);

  struct Planted {
    const char* label;
    std::function<void()> plant;
    std::function<void()> remove;
  };
  // Each entry makes one step of the delete fail and then clears the obstacle. The first stops the
  // conversion in the database with a trigger that aborts every update of Type; the second lets
  // the conversion run and stops the write of the collection.
  const Planted planted[] = {
      {"the conversion fails",
       [&] {
         db.Sql().Execute("CREATE TRIGGER planted BEFORE UPDATE OF Type ON Literature "
                          "BEGIN SELECT RAISE(ABORT, 'planted'); END");
       },
       [&] { db.Sql().Execute("DROP TRIGGER planted"); }},
      {"the collection cannot be written", [&] { BlockTemplateFile(); },
       [&] {
         UnblockTemplateFile();
         // Unblocking leaves no file behind, so the collection is written again. Otherwise the
         // check of the written type below would have nothing to load.
         ASSERT_TRUE(GetSysManager()->ReloadTemplates());
       }},
  };
  // Both failures are tried on the same type, so the second also depends on the first having left
  // everything in place.
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.label);
    p.plant();
    EXPECT_THROW(editor->DeleteType("待删类型"), CComError);
    // The obstacle is removed before the checks, because these read the file.
    p.remove();
    EXPECT_EQ(editor->GetGuid("待删类型"), guid);
    EXPECT_TRUE(WrittenType(guid));
    EXPECT_EQ(TypeOf(first), guid);
    // The exact spelling is compared: a record that had been converted and then given its GUID
    // back in standard form would not pass.
    EXPECT_EQ(TypeOf(second), OtherSpelling(guid));
  }

  editor->DeleteType("待删类型");
  EXPECT_TRUE(editor->GetGuid("待删类型").empty());
  EXPECT_FALSE(WrittenType(guid));
  // All three spellings end as the general type's GUID in its usual form, while the record of 期刊
  // keeps its type.
  EXPECT_EQ(TypeOf(first), kGeneralGuid);
  EXPECT_EQ(TypeOf(second), kGeneralGuid);
  EXPECT_EQ(TypeOf(third), kGeneralGuid);
  EXPECT_EQ(TypeOf(journal), kJournalGuid);
}

TEST_F(LiteratureTypesTest, RestoresABuiltInTypeFromTheDefaultsFile) {
  // Three fields cover three rules: Title has a caption of its own, Author has "TRUE" in capitals,
  // which does not count as shown, and NOID must land among the special rows.
  const auto file = db.Home().WriteFile(
      "TemplateDefault.xml",
      TemplateFile(OneType(kJournalGuid, "期刊",
                           "<FIELD ID=\"Title\" NAME=\"篇名\" SHOW=\"true\"/>"
                           "<FIELD ID=\"Author\" NAME=\"作者\" SHOW=\"TRUE\"/>"
                           "<FIELD ID=\"NOID\" NAME=\"笔记\" SHOW=\"true\"/>")));
  const std::optional<TypeRows> rows = editor->DefaultRows(file, "期刊");
  // Asserted, not just expected, since the lines below dereference the optional.
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->listed.size(), 2u);
  EXPECT_EQ(rows->listed[0].caption, "篇名");
  EXPECT_EQ(rows->listed[0].generalCaption, "标题");
  EXPECT_TRUE(rows->listed[0].shown);
  EXPECT_FALSE(rows->listed[1].shown) << "only \"true\" exactly shows";
  EXPECT_EQ(Names(rows->special), std::vector<std::string>{"NOID"});

  EXPECT_FALSE(editor->DefaultRows(file, "图书")) << "a type the file does not list changes nothing";
  // A missing file gives nullopt just as an unlisted type does. Only the error text, checked next,
  // tells the two apart.
  EXPECT_FALSE(editor->DefaultRows(db.Home().Path() / "missing.xml", "期刊"));
  EXPECT_EQ(ErrorManager::GetErrorText(), "无法加载文件：" + (db.Home().Path() / "missing.xml").string());

  // The shipped defaults file is the shipped collection.
  const auto shipped = editor->DefaultRows(Folivex::Test::BuildProgramFolder() / "TemplateDefault.xml", "期刊");
  ASSERT_TRUE(shipped);
  EXPECT_EQ(Names(shipped->listed), Names(editor->LoadRows(editor->FindByName("期刊").Get()).listed));
}

TEST_F(LiteratureTypesTest, EveryShippedFieldIsAColumnOfLiterature) {
  // The import check must let every shipped type in again.
  for (const std::string& name : editor->TypeNames()) {
    // Every pass writes to the same path, so each export has to replace the file of the one
    // before.
    const auto file = db.Home().Path() / "shipped.xml";
    LiteratureTypeExchange::ExportType(*editor, name, file);
    // Each type meets itself in the library by name and by GUID. As both lookups find the same
    // type, that is a conflict to ask about and not a refusal.
    EXPECT_EQ(LiteratureTypeExchange::ReadImport(*editor, file).refusal, "") << name;
  }
}

TEST_F(LiteratureTypesTest, ImportTable) {
  // One record serves all cases. Its type is set back to 图书 at the start of each, so LIID stays
  // the same while the GUID varies.
  const std::int32_t book = RecordOfType(kBookGuid);
  const auto field = [](const char* id) { return std::string("<FIELD ID=\"") + id + "\" NAME=\"x\" SHOW=\"true\"/>"; };
  struct Case {
    const char* label;
    std::string file;
    std::string refusal;       // part of the refusal; empty: accepted
    std::string conflict;      // the type the question names
    std::string bookRecordAfter;
    std::vector<std::string> namesAfter;  // of the changed types
  };
  // A replacement under the same GUID leaves the record alone, even when the name changes from 图书
  // to 书籍. Only a replacement with another GUID moves the record, from the book GUID to the other
  // one. The first entry of namesAfter is the type the import leaves behind, which a check below
  // relies on.
  const Case cases[] = {
      {"same GUID and name", TemplateFile(OneType(kBookGuid, "图书", field("Title"))), "", "图书", kBookGuid, {"图书"}},
      {"same name, other GUID: records follow", TemplateFile(OneType(kOtherGuid, "图书", field("Title"))), "", "图书",
       kOtherGuid, {"图书"}},
      {"same GUID, other name", TemplateFile(OneType(kBookGuid, "书籍", field("Title"))), "", "图书", kBookGuid,
       {"书籍"}},
      {"new type", TemplateFile(OneType(kOtherGuid, "新类型", field("Title"))), "", "", kBookGuid, {"新类型", "图书"}},
      {"the general type's name", TemplateFile(OneType(kOtherGuid, "通用", field("Title"))), "不能为“通用”", "",
       kBookGuid, {"图书"}},
      {"the general type's GUID", TemplateFile(OneType(kGeneralGuid, "假通用", field("Title"))), "不能为“通用”",
       "", kBookGuid, {"图书"}},
      {"a foreign field", TemplateFile(OneType(kOtherGuid, "外来", field("Title") + field("Title) --"))),
       "含有无效的字段“Title) --”", "", kBookGuid, {"图书"}},
      {"a blank name", TemplateFile(OneType(kOtherGuid, "  ", field("Title"))), "没有名称", "", kBookGuid, {"图书"}},
      {"one type's name, another's GUID", TemplateFile(OneType(kJournalGuid, "图书", field("Title"))),
       "与[图书]同名，又与[期刊]标识相同", "", kBookGuid, {"图书", "期刊"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from the shipped collection and the record of 图书.
    db.Home().CopyFromBuild("Template.xml");
    // Loading into the existing collection keeps the object the editor points to, so the editor
    // need not be made again.
    ASSERT_EQ(GetSysManager()->m_pTemplates->Load(Variant(TemplatePath().string())), S_OK);
    // Spelled otherwise than the collection spells it, as the engine allows.
    db.Sql().Execute("UPDATE Literature SET Type=? WHERE LIID=?", {Variant(OtherSpelling(kBookGuid)), Variant(book)});

    const auto path = db.Home().WriteFile("exchange.xml", c.file);
    const auto plan = LiteratureTypeExchange::ReadImport(*editor, path);
    // A refused plan is not applied, but the checks after this block still run and show that
    // ReadImport alone changed neither the library nor the file.
    if (!c.refusal.empty()) {
      EXPECT_NE(plan.refusal.find(c.refusal), std::string::npos) << plan.refusal;
      if (c.label == std::string("a foreign field")) {
        EXPECT_NE(plan.refusal.find(path.string()), std::string::npos) << "names the file";
      }
    } else {
      ASSERT_EQ(plan.refusal, "");
      EXPECT_EQ(plan.conflictName, c.conflict);
      LiteratureTypeExchange::ApplyImport(*editor, plan);
      // Both sides are brought to one spelling, because a record that needed no conversion keeps
      // the lower-case GUID given to it above.
      EXPECT_EQ(OtherSpelling(TypeOf(book)), OtherSpelling(c.bookRecordAfter));
    }
    const auto names = editor->TypeNames();
    for (const auto& name : c.namesAfter) EXPECT_EQ(std::ranges::count(names, name), 1) << name;
    // Applies to the case that renames 图书 to 书籍: the old name must be gone, not left beside the
    // new one.
    if (c.conflict == "图书" && c.namesAfter[0] != "图书") {
      EXPECT_EQ(std::ranges::count(names, "图书"), 0) << "the replaced type is gone";
    }
    // Read from disk item by item, the general type included, so that the comparison below covers
    // the order as well as the names.
    const CComPtr<ITemplates> file = Written();
    std::int32_t count = 0;
    file->GetCount(&count);
    std::vector<std::string> written;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<ITemplate> t;
      std::string name;
      file->GetItem(Variant(i), &t);
      t->GetName(&name);
      written.push_back(name);
    }
    std::vector<std::string> sortedNames = names;
    // TypeNames leaves the general type out, while the file holds it first, so it is put in front.
    // The list is in collection order, not alphabetical.
    sortedNames.insert(sortedNames.begin(), "通用");
    EXPECT_EQ(written, sortedNames) << "the file holds what the library holds";
  }
}

TEST_F(LiteratureTypesTest, MalformedExchangeFilesAreErrorsNamingTheFile) {
  // The contents fail at different points: no XML, a collection without types, a GUID that cannot
  // be read, another root element, and a file cut off inside a name, in the middle of a UTF-8
  // character.
  const std::string cases[] = {
      "not xml at all",
      TemplateFile(""),
      TemplateFile(OneType("{not-a-guid}", "坏标识", "")),
      "<?xml version=\"1.0\"?><OTHER/>",
      std::string("\xEF\xBB\xBF<TEMPLATES><TEMPLATE GUID=\"") + kOtherGuid + "\" NAME=\"\xE5\x9B",
  };
  for (const std::string& content : cases) {
    const auto path = db.Home().WriteFile("bad.xml", content);
    // Caught by hand instead of with EXPECT_THROW, because the error's text has to be examined for
    // the path.
    try {
      LiteratureTypeExchange::ReadImport(*editor, path);
      // Reached only when no error was thrown; it prints the content that was wrongly accepted.
      ADD_FAILURE() << content;
    } catch (const CComError& error) {
      EXPECT_NE(error.Description().find(path.string()), std::string::npos) << error.Description();
    }
  }
}

TEST_F(LiteratureTypesTest, ExportThenImportAsksToOverwriteAndAFailedImportChangesNothing) {
  const auto path = db.Home().Path() / "期刊.xml";
  LiteratureTypeExchange::ExportType(*editor, "期刊", path);
  auto plan = LiteratureTypeExchange::ReadImport(*editor, path);
  EXPECT_EQ(plan.refusal, "");
  // The exported type is still in the library, so reading it back finds it as the conflict,
  // without a refusal.
  EXPECT_EQ(plan.conflictName, "期刊");
  EXPECT_EQ(plan.guid, kJournalGuid);
  // The fields come through the file unchanged, with the same order, captions and shown marks.
  EXPECT_EQ(FieldsOf(plan.imported.Get()), FieldsOf(editor->FindByName("期刊").Get()));

  // Replacing a same-name type of another GUID, with the file blocked.
  const std::int32_t journal = RecordOfType(kJournalGuid);
  const auto other = db.Home().WriteFile(
      "other.xml", TemplateFile(OneType(kOtherGuid, "期刊", "<FIELD ID=\"Title\" NAME=\"t\" SHOW=\"true\"/>")));
  // The plan is read while everything still works, so the failure below comes from ApplyImport.
  plan = LiteratureTypeExchange::ReadImport(*editor, other);
  BlockTemplateFile();
  // This plan has a conflict with another GUID, so the records are converted and the old type is
  // deleted before the write fails. The two checks after it show that the type is back under its
  // own GUID and that the conversion was not committed.
  EXPECT_THROW(LiteratureTypeExchange::ApplyImport(*editor, plan), CComError);
  EXPECT_EQ(editor->GetGuid("期刊"), kJournalGuid);
  EXPECT_EQ(TypeOf(journal), kJournalGuid);

  // The folders of this path do not exist, so the save of the exported file has to fail, and the
  // failure must reach the caller.
  EXPECT_THROW(LiteratureTypeExchange::ExportType(*editor, "期刊", db.Home().Path() / "no" / "such" / "x.xml"),
               CComError);
}

}  // namespace
