// RIS export against the RIS filter: what the writer writes, the reader
// reads back into the same fields.

#include "FolIO/export/RisWriter.h"

#include "FolIO/IdList.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/Template.h"
#include "FolIO/Templates.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/tests/ExportTestFixture.h"
#include "FolIO/import/RisReader.h"
#include "FolIO/import/TypeMap.h"
#include "Platform/Guid.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace FolIO;

class RisWriterTest : public Test::ExportFixture {
protected:
    static ImportRecord ReadBack(const std::string& text)
    {
        const ImportResult result = RisReader().ReadText(text);
        EXPECT_FALSE(result.Failed());
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front().Text() << "\n" << text;
        EXPECT_EQ(result.records.size(), 1u);
        return result.records.empty() ? ImportRecord() : result.records.front();
    }
};

// A value for each column that the reader cannot mistake for another's:
// the column's own name in two items, lines where a column holds lines, a
// year-like number for a number column.
std::string ValueOf(const LiteratureField& column)
{
    if (column.storage == FieldStorage::Integer)
        return std::to_string(1900 + column.id);
    const std::string name(column.column);
    if (name == "DOI")
        return "10.1000/rt." + std::to_string(column.id);
    if (name == "PageNum")
        return "12-15";
    if (name == "Abstract" || name == "ABTrans" || name == "Refs")
        return name + " 第一行;甲\r\n" + name + " second line";
    // The remark keeps the lines of tags the reader had no place for, a
    // link it did not take, and the user's own words.
    if (name == "Remark")
        return "LK: https://a.example/x\r\nC2: PMC123\r\nUR: javascript:alert(1)\r\nT1: Another title\r\n读者的备注";
    return name + " 甲;" + name + " 乙";
}

// Every column the literature types of "Template.xml" define, filled in a
// stored record of each type with the note and an attachment of each kind,
// goes out through the RIS export and comes back into the same column; a
// column RIS cannot carry is named in the export's answer instead. The
// record's times are the library's own: an import stamps its own.
TEST_F(RisWriterTest, EveryFieldRisCarriesComesBack)
{
    const std::vector<TemplateContent> types =
        ReadTemplateFile(Folivex::Test::SourceFolder() / "data/program/Template.xml");
    ASSERT_EQ(types.size(), 9u);
    std::vector<std::map<std::string, std::string>> filled;
    std::vector<std::int32_t> ids;
    for (const TemplateContent& type : types) {
        ImportRecord record;
        record.type = FormatGuid(type.guid);
        std::map<std::string, std::string> values;
        for (const TemplateContent::Field& field : type.fields) {
            // The class labels, the folders, the note and the attachments
            // are no columns of the record.
            const auto column = FindField(field.name);
            if (!column || column->storage == FieldStorage::Date || column->storage == FieldStorage::Note ||
                column->storage == FieldStorage::Attachments || column->storage == FieldStorage::Folders ||
                column->id == kFieldType)
                continue;
            values[std::string(column->column)] = ValueOf(*column);
            record.Set(column->column, ValueOf(*column));
        }
        ASSERT_GT(values.size(), 50u) << type.name;
        record.note.content = "Read again.\r\n第二行";
        for (const auto& [kind, link] : {std::pair{kAdjunctLink, "https://doi.org/10.1016/x"},
                                         std::pair{kAdjunctFullText, "/data/full/aspirin.pdf"},
                                         std::pair{kAdjunctRelatedFile, "/data/more/table.xls"},
                                         std::pair{kAdjunctPicture, "/data/fig/figure1.png"}}) {
            ImportAttachment attachment;
            attachment.tag = kind;
            attachment.link = link;
            record.attachments.push_back(attachment);
        }
        ids.push_back(FolIO::Test::StoreRecord(Folder(1).Get(), record, home.Path() / "scratch"));
        filled.push_back(std::move(values));
    }

    const CComPtr<IExportPlugin> ris = Plugin(kRisExportId);
    ASSERT_EQ(ris->SetParam(Variant(std::int32_t{kExportParamRecordIds}), Variant(JoinIds(ids))), S_OK);
    const auto file = home.Path() / "every.ris";
    Variant written;
    ASSERT_EQ(ris->Export(db.Get(), Variant(file.string()), &written), S_OK);
    EXPECT_EQ(written.IntValue(), 9);
    std::string notes;
    ASSERT_EQ(ris->GetExportNotes(&notes), S_OK);

    const ImportResult result = RisReader().ReadFile(file);
    ASSERT_EQ(result.records.size(), types.size());
    for (const ImportIssue& issue : result.warnings)
        EXPECT_TRUE(issue.loss != ImportLoss::Lost && !issue.told) << issue.Text();
    // The lines of the answer that name a column of a RIS type.
    const auto namedIn = [&](std::string_view type, const std::string& column) {
        for (std::size_t start = 0; start < notes.size();) {
            const std::size_t end = std::min(notes.find('\n', start), notes.size());
            const std::string_view line = std::string_view(notes).substr(start, end - start);
            if (line.find("“" + std::string(type) + "”") != std::string_view::npos &&
                line.find("“" + column + "”") != std::string_view::npos)
                return true;
            start = end + 1;
        }
        return false;
    };
    std::set<std::string> named;
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].name);
        const ImportRecord& read = result.records[i];
        EXPECT_TRUE(SameGuidText(read.type, FormatGuid(types[i].guid)));
        for (const auto& [column, value] : filled[i]) {
            SCOPED_TRACE(column);
            if (namedIn(RisTypeOf(read.type), column)) {
                named.insert(column);
                EXPECT_EQ(read.Get(column), "") << "named as left out, yet written";
            } else {
                EXPECT_EQ(read.Get(column), value);
            }
        }
        for (const ImportField& field : read.fields)
            EXPECT_TRUE(filled[i].contains(std::string(field.column))) << field.column << ": " << field.value;
        EXPECT_EQ(read.note.content, "Read again.\r\n第二行");
        ASSERT_EQ(read.attachments.size(), 4u);
        for (const ImportAttachment& attachment : read.attachments)
            EXPECT_FALSE(attachment.link.empty());
    }
    // A patent's SN is its number: its ISSN has no tag left.
    EXPECT_EQ(named, (std::set<std::string>{"ISSN"})) << notes;
    EXPECT_TRUE(namedIn("PAT", "ISSN")) << notes;
}

// A patent read from RIS and written again keeps its number in SN and its
// country in CY, where it came from, and reads back into the same columns.
TEST_F(RisWriterTest, PatentsKeepTheirNumberAndCountry)
{
    const ImportResult read =
        RisReader().ReadFile(Folivex::Test::SourceFolder() / "FolIO/import/tests/data/patents.ris");
    ASSERT_EQ(read.records.size(), 3u);
    for (const ImportRecord& patent : read.records) {
        SCOPED_TRACE(std::string(patent.Get("Title")));
        ASSERT_FALSE(patent.Get("AccessNum").empty());
        const std::string text = WriteRisRecord(patent);
        EXPECT_NE(text.find("SN  - " + std::string(patent.Get("AccessNum")) + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("CY  - " + std::string(patent.Get("City")) + "\r\n"), std::string::npos) << text;
        const ImportRecord again = ReadBack(text);
        EXPECT_EQ(again.type, kPatentType);
        EXPECT_EQ(again.Get("AccessNum"), patent.Get("AccessNum"));
        EXPECT_EQ(again.Get("City"), patent.Get("City"));
        EXPECT_EQ(again.fields.size(), patent.fields.size());
    }
}

TEST_F(RisWriterTest, EachLiteratureTypeComesBackAsItself)
{
    for (const std::string_view type : {kJournalArticleType, kBookType, kBookChapterType, kThesisType,
                                        kConferencePaperType, kPatentType, kNewspaperArticleType, kWebPageType,
                                        kGeneralType}) {
        SCOPED_TRACE(std::string(type));
        ImportRecord record;
        record.type = std::string(type);
        record.Set("Title", "t");
        EXPECT_EQ(ReadBack(WriteRisRecord(record)).type, type);
    }
    ImportRecord lower;
    lower.type = "{041d4f77-279e-4405-0003-4388361b9cff}";
    EXPECT_EQ(RisTypeOf(lower.type), "BOOK") << "GUID texts compare as values";
}

TEST_F(RisWriterTest, ValuesOfOtherShapesSurvive)
{
    struct Case {
        const char* label;
        std::string_view column;
        const char* value;
        const char* readBack;
    } cases[] = {
        {"single page", "PageNum", "e1234", "e1234"},
        {"page range with more", "PageNum", "12-15, 18-20", "12-15, 18-20"},
        {"open range", "PageNum", "12-", "12-"},
        {"title over two lines", "Title", "First line\r\nsecond line", "First line second line"},
        {"year with date", "PubYear", "1999", "1999"},
        {"Chinese title", "Title", "中文标题：研究", "中文标题：研究"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ImportRecord record;
        record.type = std::string(kJournalArticleType);
        record.Set(c.column, c.value);
        EXPECT_EQ(ReadBack(WriteRisRecord(record)).Get(c.column), c.readBack);
    }
}

TEST_F(RisWriterTest, RecordsFollowEachOther)
{
    ImportRecord first;
    first.type = std::string(kJournalArticleType);
    first.Set("Title", "First");
    first.Set("Abstract", "One.\r\nTwo.");
    first.note.content = "A note";
    ImportRecord second;
    second.type = std::string(kBookType);
    second.Set("Title", "Second");
    const ImportResult result = RisReader().ReadText(WriteRisRecord(first) + WriteRisRecord(second));
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].Get("Abstract"), "One.\r\nTwo.");
    EXPECT_EQ(result.records[1].Get("Title"), "Second");
    EXPECT_EQ(result.records[1].type, kBookType);
    EXPECT_TRUE(result.records[1].note.Empty());
}

} // namespace
