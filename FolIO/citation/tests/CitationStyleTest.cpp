/*
 * Tests the reading of citation style definitions from XML, the choice of a layout for a record,
 * and the writing back of the listed mark. Tests of matching, errors and role words write small
 * definitions into a temporary program folder, so each rule is seen without the shipped data.
 * Others read the shipped definitions from the source tree, and the test that saves works on a
 * copy. A style has to be loaded before its layouts or role words can be asked for, and refused
 * input shows up as a CComError.
 */
#include "FolIO/citation/CitationStyle.h"

#include "FolIO/ICitManager.h"
#include "Platform/ComError.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using FolIO::CitationStyle;
using FolIO::LoadCitationStyle;
using FolIO::SaveListedMark;
using FolIO::StyleKind;
using Folivex::Test::SourceFolder;
using Folivex::Test::TempProgramFolder;

// These two ids differ only in their fourth group, 0002 against 0003. The layout test repeats them
// as text in its XML, so a change here must be made there too, or the typed layouts stop matching.
constexpr GUID kJournalType = GuidLiteral("{041D4F77-279E-4405-0002-4388361B9CFF}");
constexpr GUID kBookType = GuidLiteral("{041D4F77-279E-4405-0003-4388361B9CFF}");

std::filesystem::path Shipped(const char* name) { return SourceFolder() / "data/program/CitFormats" / name; }

TEST(CitationStyleTest, ShippedDefinitionsLoad)
{
    // Ids are compared exactly, so giving a shipped definition a new ID fails here even if the
    // rest of the file still loads.
    struct Case {
        const char* file;
        GUID id;
        StyleKind kind;
        bool listed;
    } cases[] = {
        {"Concise.xml", kConciseFormatId, StyleKind::Layout, false},
        {"Detailed.xml", kDetailedFormatId, StyleKind::Fields, false},
        {"RIS.xml", kRisFormatId, StyleKind::Ris, false},
        {"GBT7714-2015.xml", GuidLiteral("{C6F29C4F-2135-4EFF-A8FF-82896E682C73}"), StyleKind::Layout, true},
        {"Vancouver.xml", GuidLiteral("{42A77700-8C0D-4793-BBA5-94AF3E92A003}"), StyleKind::Layout, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CitationStyle style = LoadCitationStyle(Shipped(c.file));
        EXPECT_EQ(style.id, c.id);
        EXPECT_EQ(style.kind, c.kind);
        EXPECT_EQ(style.listed, c.listed);
        EXPECT_FALSE(style.name.empty());
        // Only layout styles are asked for a layout. A null type selects no particular record
        // type, so both lookups depend on the file having a general layout to fall back on, for
        // Chinese records as well as others.
        if (c.kind == StyleKind::Layout) {
            EXPECT_NE(style.LayoutFor(GUID_NULL, false), nullptr) << "a catch-all layout";
            EXPECT_NE(style.LayoutFor(GUID_NULL, true), nullptr);
        }
    }
}

TEST(CitationStyleTest, LayoutOfTypeAndLanguageBeatsTheOthers)
{
    TempProgramFolder home;
    // The first layout has no conditions, so each lookup below finds something and the pointer can
    // be followed unchecked. The journal type stands second in its TYPE list and the book type
    // first, which shows that a match does not depend on position.
    const auto file = home.WriteFile("CitFormats/t.xml", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="t">
  <LAYOUT><GROUP PREFIX="any"/></LAYOUT>
  <LAYOUT LANGUAGE="zh"><GROUP PREFIX="zh"/></LAYOUT>
  <LAYOUT TYPE="{041D4F77-279E-4405-0002-4388361B9CFF}"><GROUP PREFIX="journal"/></LAYOUT>
  <LAYOUT TYPE="{041D4F77-279E-4405-0003-4388361B9CFF};{041D4F77-279E-4405-0002-4388361B9CFF}" LANGUAGE="zh"><GROUP PREFIX="journal zh"/></LAYOUT>
  <LAYOUT PUBTYPE="Report;Technical Report"><GROUP PREFIX="report"/></LAYOUT>
</CITFORMAT>)");
    const CitationStyle style = LoadCitationStyle(file);
    const auto prefix = [&](const GUID& type, bool chinese) { return style.LayoutFor(type, chinese)->groups[0].prefix; };
    EXPECT_EQ(prefix(kJournalType, true), "journal zh");
    EXPECT_EQ(prefix(kBookType, true), "journal zh");
    EXPECT_EQ(prefix(kJournalType, false), "journal");
    // The book type appears only in the layout limited to zh, so a book that is not Chinese falls
    // through to the general one.
    EXPECT_EQ(prefix(kBookType, false), "any");
    EXPECT_EQ(prefix(GUID_NULL, true), "zh");
    // A record kind beats type and language; it is one item of the list,
    // in any letter case.
    const auto ofKind = [&](std::string_view kinds) {
        return style.LayoutFor(kJournalType, true, kinds)->groups[0].prefix;
    };
    // The argument is a list too: it is split at the semicolon, the space is dropped, and
    // "technical report" matches "Technical Report" although the type and language would give
    // "journal zh".
    EXPECT_EQ(ofKind("Journal Article; technical report"), "report");
    EXPECT_EQ(ofKind("Report"), "report");
    // Items are compared whole, so "Reports of Cases" does not match "Report", and the choice goes
    // back to type and language.
    EXPECT_EQ(ofKind("Reports of Cases"), "journal zh");
    EXPECT_EQ(ofKind(""), "journal zh");
}

TEST(CitationStyleTest, BadDefinitionsAreRefusedNamingTheFile)
{
    // Each text is meant to fail for one reason, and says holds a fragment of the message for it.
    // In "Title|Nonsense" the message has to name the bad alternative. With no KIND given, a
    // definition is held to the layout rules, hence the refusal when LAYOUT is absent.
    struct Case {
        const char* label;
        const char* text;
        const char* says;
    } cases[] = {
        {"not XML", "<CITFORMAT", "不是有效的XML文件"},
        {"other root", "<TEMPLATES/>", "根元素应为CITFORMAT"},
        {"id not a GUID", R"(<CITFORMAT ID="abc" NAME="x"><LAYOUT/></CITFORMAT>)", "不是GUID"},
        {"no name", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}"><LAYOUT/></CITFORMAT>)", "NAME"},
        {"unknown field", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="x"><LAYOUT><GROUP><FIELD NAME="Title|Nonsense"/></GROUP></LAYOUT></CITFORMAT>)",
         "“Nonsense”不是文献字段"},
        {"unknown kind", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="x" KIND="PDF"/>)", "KIND"},
        {"layout format without layout", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="x"/>)", "没有LAYOUT"},
        {"text in a layout", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="x"><LAYOUT><FIELD NAME="Title"/></LAYOUT></CITFORMAT>)",
         "只能有GROUP"},
        {"unknown value form", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="x"><LAYOUT><GROUP><FIELD NAME="PageNum" FORM="ROMAN"/></GROUP></LAYOUT></CITFORMAT>)",
         "FORM“ROMAN”无法识别"},
        {"negative count", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="x"><AUTHORS MAX="-1"/><LAYOUT/></CITFORMAT>)",
         "MAX"},
    };
    TempProgramFolder home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = home.WriteFile("bad.xml", c.text);
        try {
            LoadCitationStyle(file);
            // Reached only if loading did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const CComError& error) {
            EXPECT_EQ(error.Error(), E_INVALIDARG);
            EXPECT_NE(error.Text().find(file.string()), std::string::npos) << error.Text();
            EXPECT_NE(error.Text().find(c.says), std::string::npos) << error.Text();
        }
    }
}

// Role words in both languages; a file written before the Chinese texts
// keeps its one text for both, and an editor's text for several names is
// never taken from the one for one name.
TEST(CitationStyleTest, RoleWordsOfBothLanguages)
{
    TempProgramFolder home;
    // The third field gives no Chinese text for several editors, and the table expects an empty
    // result there, not the English ", eds.". The fourth has one text for one editor, expected in
    // both languages, with nothing for several.
    const auto file = home.WriteFile("CitFormats/t.xml", R"(<CITFORMAT ID="{00000000-0000-0000-0000-000000000001}" NAME="t">
  <LAYOUT><GROUP>
    <FIELD NAME="Translator" ROLE_SUFFIX=", trans." ROLE_SUFFIX_ZH=", 译"/>
    <FIELD NAME="Translator" ROLE_SUFFIX=", 译"/>
    <FIELD NAME="Editor" EDITOR_SUFFIX=", ed." EDITORS_SUFFIX=", eds." EDITOR_SUFFIX_ZH=", 编"/>
    <FIELD NAME="Editor" EDITOR_SUFFIX=", ed."/>
  </GROUP></LAYOUT>
</CITFORMAT>)");
    const auto& fields = LoadCitationStyle(file).layouts.at(0).groups.at(0).fields;
    ASSERT_EQ(fields.size(), 4u);
    const struct {
        const char* label;
        const FolIO::RoleWords& words;
        const char* one;
        const char* several;
        const char* oneChinese;
        const char* severalChinese;
    } cases[] = {
        {"both languages", fields[0].role, ", trans.", ", trans.", ", 译", ", 译"},
        {"one text, an old file", fields[1].role, ", 译", ", 译", ", 译", ", 译"},
        {"editors in both languages", fields[2].editor, ", ed.", ", eds.", ", 编", ""},
        {"one editor's text, an old file", fields[3].editor, ", ed.", "", ", ed.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The first argument is the number of names: 1 asks for the single form and 2 for the
        // plural.
        EXPECT_EQ(c.words.Of(1, false), c.one);
        EXPECT_EQ(c.words.Of(2, false), c.several);
        EXPECT_EQ(c.words.Of(1, true), c.oneChinese);
        EXPECT_EQ(c.words.Of(2, true), c.severalChinese);
    }
}

TEST(CitationStyleTest, ListedMarkIsWrittenBackAndNothingElseChanges)
{
    TempProgramFolder home;
    const auto file = home.Path() / "Vancouver.xml";
    // Saving rewrites the definition, so it is done on a copy and the shipped file stays as it
    // was.
    std::filesystem::copy_file(Shipped("Vancouver.xml"), file, std::filesystem::copy_options::overwrite_existing);
    const CitationStyle before = LoadCitationStyle(file);
    // The shipped Vancouver style is listed, so false is a real change. If saving fails, the test
    // stops, as the comparisons below would say nothing.
    ASSERT_TRUE(SaveListedMark(file, file, false));
    const CitationStyle after = LoadCitationStyle(file);
    EXPECT_FALSE(after.listed);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.layouts.size(), before.layouts.size());
    EXPECT_EQ(after.authors.etAlChinese, before.authors.etAlChinese);
    // A file that does not exist is reported by the return value; an exception here would fail the
    // test.
    EXPECT_FALSE(SaveListedMark(home.Path() / "missing.xml", home.Path() / "missing.xml", true));
}

} // namespace
