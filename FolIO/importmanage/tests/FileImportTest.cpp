// Imports of files and texts through filter tasks into a real database.

#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/DatabaseFile.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IdList.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/ImportResult.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "SRC/ErrorManager.h"

#include <fstream>

namespace FolIO::Test {

namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kDefaultImportFolder = 2;

struct CorpusCase {
    const char* label;
    const char* file;
    const char* filterId;
    std::size_t records;
    // The first record's title, as the file writes it.
    const char* firstTitle;
};

// The counts are the file's records that hold a field: empty records are
// left out, and MEDLINE records need no PMID line.
const CorpusCase kCorpus[] = {
    {"RisAllReferenceTypesCrlfBom", "ris/asreview_baseline_reference_types.ris", kRisFilterId.data(), 59, nullptr},
    {"RisPubMedThroughZotero", "ris/asreview_pubmed_zotero.ris", kRisFilterId.data(), 6,
     "The importance of cognitive flexibility and flexibility in coping with stress for the quality of life in "
     "inflammatory bowel disease patients during biological therapy. A preliminary report."},
    {"RisOvidNumberedRecords", "ris/asreview_ovid_psycinfo.ris", kRisFilterId.data(), 6, nullptr},
    {"MedlineMultipleEntries", "medline/jabref_MedlinePlainImporterTestMultipleEntries.txt", kMedlineFilterId.data(), 7,
     nullptr},
    {"MedlinePubMedResult", "medline/biopython_pubmed_result2.txt", kMedlineFilterId.data(), 4, nullptr},
};

class CorpusImport : public ImportFixture, public ::testing::WithParamInterface<CorpusCase> {};

std::string Name(const ::testing::TestParamInfo<CorpusCase>& info)
{
    return info.param.label;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

constexpr const char* kTwoRisRecords = "TY  - JOUR\nTI  - First title\nAU  - Smith, John\nPY  - 2001\nER  - \n"
                                       "TY  - BOOK\nTI  - Second title\nER  - \n";

} // namespace

TEST_P(CorpusImport, StoresEveryRecordIntoTheTargetFolderInOneImport)
{
    const CorpusCase& c = GetParam();
    const std::int32_t folder = AddFolder(1, "导入");
    CComPtr<IPluginTask> task = Task(Variant(c.filterId));
    ASSERT_TRUE(task);
    ASSERT_EQ(task->SetMode(kTaskModeImport), S_OK);
    ASSERT_EQ(task->SetTargetFolder(Folder(folder)), S_OK);
    ASSERT_EQ(task->PutValue(std::string(TaskValue::kSourceType), Variant(kSourceFile)), S_OK);
    ASSERT_EQ(task->PutValue(std::string(TaskValue::kFileName), Variant(Corpus(c.file).string())), S_OK);

    ASSERT_TRUE(SUCCEEDED(task->Run(kAllRecords))) << ErrorManager::GetErrorText();

    std::int32_t count = 0;
    std::string ids;
    ASSERT_EQ(task->GetImportedCount(&count), S_OK);
    ASSERT_EQ(task->GetResultText(&ids), S_OK);
    EXPECT_EQ(static_cast<std::size_t>(count), c.records);
    EXPECT_EQ(ParseIdList(ids).size(), c.records);
    std::string lastImport;
    ASSERT_EQ(db->GetNamedValue("LastImportIDs", &lastImport), S_OK);
    EXPECT_EQ(lastImport, ids);
    const std::vector<std::string> titles = Titles(folder);
    ASSERT_EQ(titles.size(), c.records);
    if (c.firstTitle) {
        EXPECT_EQ(titles.front(), c.firstTitle);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature WHERE Type IS NULL OR Type=''"), "0");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusImport, ::testing::ValuesIn(kCorpus), Name);

TEST_F(ImportFixture, FieldsOfARealRecordReachTheirColumns)
{
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    task->PutValue(std::string(TaskValue::kFileName), Variant(Corpus("ris/asreview_pubmed_zotero.ris").string()));
    ASSERT_TRUE(SUCCEEDED(task->Run(kAllRecords)));
    std::string ids;
    task->GetResultText(&ids);
    const std::string first = std::to_string(ParseIdList(ids).front());

    EXPECT_EQ(Scalar("SELECT PubYear FROM Literature WHERE LIID=" + first), "2019");
    EXPECT_EQ(Scalar("SELECT DOI FROM Literature WHERE LIID=" + first), "10.5114/pg.2018.81081");
    EXPECT_EQ(Scalar("SELECT Author FROM Literature WHERE LIID=" + first).substr(0, 13), "Rudnik, Agata");
    EXPECT_EQ(Scalar("SELECT Type FROM Literature WHERE LIID=" + first), "{041D4F77-279E-4405-0002-4388361B9CFF}");
    // New records are unread and were made now.
    EXPECT_EQ(Scalar("SELECT ReadStatus FROM Literature WHERE LIID=" + first), "0");
    EXPECT_EQ(Scalar("SELECT CreateTime>40000 AND ModifyTime=CreateTime FROM Literature WHERE LIID=" + first), "1");
}

TEST_F(ImportFixture, WithoutATargetFolderRecordsGoToFolderTwo)
{
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), kTwoRisRecords);
    ASSERT_EQ(task->Run(kAllRecords), S_OK);
    EXPECT_EQ(Titles(kDefaultImportFolder), (std::vector<std::string>{"First title", "Second title"}));
}

TEST_F(ImportFixture, ACountBoundsTheRecordsImported)
{
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), kTwoRisRecords);
    ASSERT_EQ(task->Run(1), S_OK);
    EXPECT_EQ(Titles(kDefaultImportFolder), std::vector<std::string>{"First title"});
}

struct BrokenCase {
    const char* label;
    const char* filterId;
    // Written into the file to import; empty for a file that is missing.
    std::string_view bytes;
    // A piece of the error text that says where the import broke.
    const char* where;
};

class BrokenSource : public ImportFixture, public ::testing::WithParamInterface<BrokenCase> {};

const BrokenCase kBroken[] = {
    {"MissingFile", kRisFilterId.data(), {}, "找不到要导入的文件"},
    {"BinaryFile", kRisFilterId.data(), "TY  - JOUR\nTI  - A\n\0\0\0\x01\nER  - \n"sv, "第3行"},
    {"RisWithoutRecords", kRisFilterId.data(), "Nothing here\nat all\n"sv, "第1行"},
    {"RalThatIsNotXml", kRalFilterId.data(), "<RAL><Records><Record ID=\"1\"><Title>x</Records>"sv, "第1行"},
};

TEST_P(BrokenSource, ImportsNothingAndSaysWhereItBroke)
{
    const BrokenCase& c = GetParam();
    // A record from before, so that "LastImportIDs" has a value to keep.
    ASSERT_EQ(TextTask(kRisFilterId.data(), kTwoRisRecords)->Run(kAllRecords), S_OK);
    const std::string before = Snapshot();

    const std::filesystem::path file = home.Path() / "broken.txt";
    if (!c.bytes.empty())
        WriteFile(file, c.bytes);
    CComPtr<IPluginTask> task = Task(Variant(c.filterId));
    task->PutValue(std::string(TaskValue::kFileName), Variant(file.string()));

    const HRESULT hr = task->Run(kAllRecords);
    EXPECT_TRUE(FAILED(hr));
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("没有导入任何题录"), std::string::npos) << info->description;
    EXPECT_NE(info->description.find(c.where), std::string::npos) << info->description;
    std::int32_t count = -1;
    task->GetImportedCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Broken, BrokenSource, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImportFixture, PartlyBadSourceImportsTheGoodRecordsAndReportsTheRest)
{
    const std::string text = std::string(kTwoRisRecords) + "AU  - Stray, Line\n" +
                             "TY  - JOUR\nTI  - Third title\nER  - \n";
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), text);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_EQ(Titles(kDefaultImportFolder), (std::vector<std::string>{"First title", "Second title", "Third title"}));
    const std::string report = ErrorManager::GetErrorText();
    EXPECT_NE(report.find("导入了3条题录"), std::string::npos) << report;
    EXPECT_NE(report.find("第9行"), std::string::npos) << report;
}

// More losses than the reading keeps are all counted in the report, which
// names the first of them.
TEST_F(ImportFixture, LossesPastThoseKeptAreCountedInTheReport)
{
    constexpr std::size_t kRecords = FolIO::ImportResult::kKeptWarnings + 500;
    std::string text;
    for (std::size_t i = 1; i <= kRecords; ++i)
        text += "TY  - JOUR\nTI  - Record " + std::to_string(i) + "\nER  - \nAU  - Stray, Line\n";
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), text);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature"), std::to_string(kRecords));
    const std::string report = ErrorManager::GetErrorText();
    EXPECT_TRUE(report.starts_with("导入了" + std::to_string(kRecords) + "条题录，有" + std::to_string(kRecords) +
                                   "处内容没有导入：\n第4行："))
        << report.substr(0, 200);
    EXPECT_TRUE(report.ends_with("\n……")) << report.substr(report.size() - 200);
}

// A file without a mark is read in a guessed code page; the result says
// which, so that a wrong guess is not taken for a clean import.
TEST_F(ImportFixture, TheGuessedCodePageIsNamedInTheResult)
{
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    const auto file = home.WriteFile("unmarked.ris", "TY  - JOUR\nTI  - Gr\xF6\xDF" "e\nER  - \n");
    task->PutValue(std::string(TaskValue::kFileName), Variant(file.string()));
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_EQ(Titles(kDefaultImportFolder), (std::vector<std::string>{"Größe"}));
    const std::string report = ErrorManager::GetErrorText();
    EXPECT_NE(report.find("导入了1条题录"), std::string::npos) << report;
    EXPECT_NE(report.find("Windows-1252"), std::string::npos) << report;
}

namespace {

// A RIS file of `count` records titled "Record <n>", each 5 lines and about
// 600 bytes, so that a few thousand of them span more than one chunk of
// the file's reading and more than one batch of the storing.
std::string ManyRisRecords(int count)
{
    const std::string padding(520, 'x');
    std::string text;
    for (int n = 1; n <= count; ++n)
        text += "TY  - JOUR\r\nTI  - Record " + std::to_string(n) + "\r\nAU  - Author, " + std::to_string(n) +
                "\r\nAB  - " + padding + "\r\nER  - \r\n";
    return text;
}

// The first line of record `n` of ManyRisRecords.
std::string LineOfRecord(int n)
{
    return "第" + std::to_string((n - 1) * 5 + 1) + "行";
}

} // namespace

// A record that cannot be stored half-way through the second batch: the
// import ends, nothing of it stays, and the message names the record.
TEST_F(ImportFixture, AFailureInALaterBatchStoresNothingAndSaysWhere)
{
    ASSERT_EQ(TextTask(kRisFilterId.data(), kTwoRisRecords)->Run(kAllRecords), S_OK);
    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    SqlConnection(connection).Execute("CREATE TRIGGER planted BEFORE INSERT ON Literature WHEN NEW.Title='Record 1500' "
                                      "BEGIN SELECT RAISE(ABORT,'planted failure'); END");
    const std::string before = Snapshot();
    const auto file = home.WriteFile("many.ris", ManyRisRecords(2500));
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    task->PutValue(std::string(TaskValue::kFileName), Variant(file.string()));

    EXPECT_TRUE(FAILED(task->Run(kAllRecords)));
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("没有导入任何题录"), std::string::npos) << info->description;
    EXPECT_NE(info->description.find(LineOfRecord(1500)), std::string::npos) << info->description;
    EXPECT_NE(info->description.find("planted failure"), std::string::npos) << info->description;
    EXPECT_EQ(Snapshot(), before);
}

// A file read in chunks: a line longer than a chunk (and than a field may
// be: it is stored cut), records across chunk ends, and the lines of the
// report counted across them.
TEST_F(ImportFixture, AFileReadInChunksLosesNoRecordAndCountsItsLines)
{
    const std::string longAbstract(1500000, 'a');
    const std::string text = "\xEF\xBB\xBFTY  - JOUR\r\nTI  - Long\r\nAB  - " + longAbstract + "\r\nER  - \r\n" +
                             ManyRisRecords(2500) + "AU  - Stray, Line\r\n";
    const auto file = home.WriteFile("many.ris", text);
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    task->PutValue(std::string(TaskValue::kFileName), Variant(file.string()));

    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT Title) FROM Literature"), "2501");
    EXPECT_EQ(Scalar("SELECT LENGTH(Abstract) FROM Literature WHERE Title='Long'"), std::to_string(1 << 20));
    EXPECT_EQ(Scalar("SELECT Author FROM Literature WHERE Title='Record 2500'"), "Author, 2500");
    const std::string report = ErrorManager::GetErrorText();
    EXPECT_NE(report.find("第" + std::to_string(4 + 2500 * 5 + 1) + "行"), std::string::npos) << report;
    EXPECT_NE(report.find("第1行：“摘要”长于1MB"), std::string::npos) << report;
}

TEST_F(ImportFixture, AValueThatIsNoNumberIsLeftOutOfItsRecordOnly)
{
    const std::string ral = "<RAL><Records><Record ID=\"1\"><Title>Year unknown</Title><PubYear>199x</PubYear>"
                            "<Vol>12</Vol></Record></Records></RAL>";
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), ral);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_EQ(Scalar("SELECT Title||'|'||IFNULL(PubYear,'null')||'|'||Vol FROM Literature"), "Year unknown|null|12");
    EXPECT_NE(ErrorManager::GetErrorText().find("“出版年”的值“199x”不是数字"), std::string::npos)
        << ErrorManager::GetErrorText();
}

// A field longer than any real one (1 MiB) is stored cut at a whole
// character, and the report names the record's line and the field as the
// record shows it; the other fields and records stay whole.
TEST_F(ImportFixture, AFieldOverItsLimitIsCutAndReported)
{
    std::string title;
    while (title.size() <= (std::size_t(1) << 20) + 1)
        title += "é";
    const std::string text = "TY  - JOUR\nTI  - x" + title + "\nAU  - Li, Wei\nER  - \n" +
                             "TY  - JOUR\nTI  - Short\nER  - \n";
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), text);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_EQ(Scalar("SELECT length(CAST(Title AS BLOB)) FROM Literature WHERE Author='Li, Wei'"),
              std::to_string((std::size_t(1) << 20) - 1)) << "cut before the character the limit splits";
    EXPECT_EQ(Scalar("SELECT Title FROM Literature WHERE Title='Short'"), "Short");
    const std::string report = ErrorManager::GetErrorText();
    EXPECT_NE(report.find("第1行：“标题”长于1MB"), std::string::npos) << report.substr(0, 400);
}

TEST_F(ImportFixture, LastImportIdsNameTheRecordsOfTheLatestImport)
{
    CComPtr<IPluginTask> first = TextTask(kRisFilterId.data(), kTwoRisRecords);
    ASSERT_EQ(first->Run(kAllRecords), S_OK);
    CComPtr<IPluginTask> second = TextTask(kRisFilterId.data(), "TY  - JOUR\nTI  - Later\nER  - \n");
    ASSERT_EQ(second->Run(kAllRecords), S_OK);

    std::string ids;
    std::string lastImport;
    second->GetResultText(&ids);
    db->GetNamedValue("LastImportIDs", &lastImport);
    EXPECT_EQ(lastImport, ids);
    EXPECT_EQ(Scalar("SELECT Title FROM Literature WHERE LIID=" + lastImport), "Later");
}

struct SourceCase {
    const char* label;
    // Whether the task names the file of two records in "__FS_FileName".
    bool file;
    std::vector<std::pair<const char*, Variant>> values;
    // Whether "__FS_Object" holds the two records as the web page capture
    // hands a text over.
    bool stream;
    HRESULT expected;
    std::size_t records;
};

class SourceValues : public ImportFixture, public ::testing::WithParamInterface<SourceCase> {};

const SourceCase kSources[] = {
    {"FileWithTypeI4", true, {{"__FS_Type", Variant(0)}}, false, S_OK, 2},
    {"FileNameAlone", true, {}, false, S_OK, 2},
    {"TextWithTypeInt",
     false,
     {{"__FS_Type", Variant::Integer(VT_INT, 2)}, {"__FS_Content", Variant(kTwoRisRecords)}},
     false,
     S_OK,
     2},
    {"ContentAlone", false, {{"__FS_Content", Variant(kTwoRisRecords)}}, false, S_OK, 2},
    {"Utf16StreamWithTypeI4", false, {{"__FS_Type", Variant(3)}}, true, S_OK, 2},
    {"EmptyFileName", false, {{"__FS_Type", Variant(0)}, {"__FS_FileName", Variant("")}}, false, E_INVALIDARG, 0},
    {"NothingNamed", false, {}, false, E_INVALIDARG, 0},
    {"UnknownSourceType", false, {{"__FS_Type", Variant(5)}, {"__FS_Content", Variant("x")}}, false, E_INVALIDARG, 0},
    {"SourceTypeAsText", true, {{"__FS_Type", Variant("0")}}, false, E_INVALIDARG, 0},
};

TEST_P(SourceValues, NameWhatTheImportReads)
{
    const SourceCase& c = GetParam();
    const std::filesystem::path file = home.Path() / "records.ris";
    WriteFile(file, kTwoRisRecords);
    CComPtr<IPluginTask> task = Task(Variant());
    if (c.file)
        task->PutValue(std::string(TaskValue::kFileName), Variant(file.string()));
    for (const auto& [name, value] : c.values)
        task->PutValue(name, value);
    if (c.stream) {
        // The web page capture's form: UTF-16LE after a byte-order mark.
        std::vector<std::uint8_t> bytes{0xFF, 0xFE};
        for (const char c8 : std::string(kTwoRisRecords)) {
            bytes.push_back(static_cast<std::uint8_t>(c8));
            bytes.push_back(0);
        }
        auto stream = CMemoryStream::Create(bytes);
        stream->Seek(0, STREAM_SEEK_END, nullptr);
        task->PutValue(std::string(TaskValue::kObject), Variant(CComPtr<IUnknown>(stream.Get())));
    }
    EXPECT_EQ(task->Run(kAllRecords), c.expected);
    EXPECT_EQ(Titles(kDefaultImportFolder).size(), c.records);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceValues, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImportFixture, TheEngineChoosesTheFilterWhenTheTaskNamesNone)
{
    const std::filesystem::path medline = home.Path() / "pubmed.txt";
    std::filesystem::copy_file(Corpus("medline/biopython_pubmed_result2.txt"), medline);
    CComPtr<IPluginTask> byContent = Task(Variant());
    byContent->PutValue(std::string(TaskValue::kFileName), Variant(medline.string()));
    EXPECT_TRUE(SUCCEEDED(byContent->Run(kAllRecords)));
    std::int32_t count = 0;
    byContent->GetImportedCount(&count);
    EXPECT_EQ(count, 4);

    CComPtr<IPluginTask> unknown = Task(Variant());
    unknown->PutValue(std::string(TaskValue::kContent), Variant("Just a paragraph of text.\n"));
    EXPECT_EQ(unknown->Run(kAllRecords), E_FAIL);
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("无法识别"), std::string::npos) << info->description;
}

TEST_F(ImportFixture, FindImportFilterKnowsAFormatByItsFirstLines)
{
    const struct {
        const char* text;
        std::string_view filterId;
    } cases[] = {
        {"\xEF\xBB\xBFTY  - JOUR\r\nTI  - x\r\nER  - \r\n", kRisFilterId},
        {"\n\nTY - JOUR\nTI - 中文题名\nER - \n", kRisFilterId},
        {"PMID- 12345\nTI  - x\n", kMedlineFilterId},
        {"FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\n", kWebOfScienceFilterId},
        {"<?xml version=\"1.0\"?>\n<RAL><Records/></RAL>", kRalFilterId},
        {"【题名】肝癌的治疗\n【作者】张三\n", kPeriodicalTextFilterId},
        {"<html><body>page</body></html>", {}},
        {"Plain words only.", {}},
    };
    for (const auto& c : cases) {
        CComPtr<IPlugin> filter;
        const HRESULT hr = manage->FindImportFilter(c.text, &filter);
        if (c.filterId.empty()) {
            EXPECT_EQ(hr, S_FALSE) << c.text;
            EXPECT_FALSE(filter) << c.text;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.text;
        GUID id;
        filter->get_ID(&id);
        EXPECT_EQ(id, *TryParseGuid(c.filterId)) << c.text;
    }

    // The filter object makes a task as its id would (the web page capture).
    CComPtr<IPlugin> ris;
    ASSERT_EQ(manage->FindImportFilter(kTwoRisRecords, &ris), S_OK);
    CComPtr<IPluginTask> task = Task(Variant::Dispatch(CComPtr<IUnknown>(ris.Get())));
    task->PutValue(std::string(TaskValue::kContent), Variant(kTwoRisRecords));
    EXPECT_EQ(task->Run(kAllRecords), S_OK);
    EXPECT_EQ(Titles(kDefaultImportFolder).size(), 2u);
}

TEST_F(ImportFixture, ResultRecordsOfAnUnrunTaskAreReadWithoutStoringThem)
{
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), kTwoRisRecords);
    const std::string before = Snapshot();
    CComPtr<IIORecordset> records;
    ASSERT_EQ(task->GetResultRecords(kAllRecords, &records), S_OK);
    std::int32_t count = 0;
    records->get_Count(&count);
    ASSERT_EQ(count, 2);
    CComPtr<IUnknown> item;
    records->get_Item(1, &item);
    Variant title;
    item.QueryInterface<IIORecord>()->GetField("title", &title);
    EXPECT_EQ(title.StringValue(), "Second title");
    EXPECT_EQ(Snapshot(), before);

    // The set goes into the database as the periodical plug-in hands it over.
    ASSERT_EQ(task->ImportRecords(records), S_OK);
    EXPECT_EQ(Titles(kDefaultImportFolder), (std::vector<std::string>{"First title", "Second title"}));
}

TEST_F(ImportFixture, RalRecordsKeepTheirFoldersNotesAndCarriedFiles)
{
    const std::int32_t target = AddFolder(1, "恢复");
    // "aGVsbG8=" is "hello".
    const std::string ral =
        "<RAL><Records pathstring=\"Count=2;\\心脏:7;\\心脏\\瓣膜:7,9;\">"
        "<Record ID=\"7\"><Title>Valves</Title><Note><Content>读过</Content></Note>"
        "<Adjunct Tag=\"32769\"><Title>全文</Title><Link>valves.pdf</Link><Data>aGVsbG8=</Data></Adjunct></Record>"
        "<Record ID=\"9\"><Title>Leaflets</Title>"
        "<Adjunct Tag=\"32769\"><Title>secret</Title><Link>/etc/passwd</Link></Adjunct></Record>"
        "</Records></RAL>";
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), ral);
    ASSERT_EQ(task->SetTargetFolder(Folder(target)), S_OK);
    ASSERT_TRUE(SUCCEEDED(task->Run(kAllRecords))) << ErrorManager::GetErrorText();

    const std::string heart = Scalar("SELECT FOID FROM Folder WHERE Name='心脏' AND ParentID=" + std::to_string(target));
    const std::string valves = Scalar("SELECT FOID FROM Folder WHERE Name='瓣膜' AND ParentID=" + heart);
    ASSERT_FALSE(valves.empty());
    EXPECT_EQ(Titles(std::stoi(heart)), std::vector<std::string>{"Valves"});
    EXPECT_EQ(Titles(std::stoi(valves)), (std::vector<std::string>{"Valves", "Leaflets"}));
    EXPECT_TRUE(Titles(target).empty());
    EXPECT_EQ(Scalar("SELECT Content FROM Note JOIN Literature USING(NOID) WHERE Title='Valves'"), "读过");

    // The carried bytes are kept in the attachment folder; a kept file that
    // came without its bytes is a missing kept file under its plain name,
    // never a link to the path the file names, and nothing is copied.
    const std::filesystem::path kept = databasePath.parent_path() / (databasePath.stem().string() + "_mdb");
    const std::string link = Scalar("SELECT Link FROM Adjunct JOIN Literature USING(LIID) WHERE Literature.Title='Valves'");
    std::ifstream copy(kept / link, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "hello");
    EXPECT_EQ(Scalar("SELECT Link||'|'||Tag FROM Adjunct JOIN Literature USING(LIID) WHERE Literature.Title='Leaflets'"),
              "passwd|32769");
    EXPECT_FALSE(std::filesystem::exists(kept / "passwd"));
}

TEST_F(ImportFixture, RalFolderNamesTheTreeRefusesAreFiledUnderCleanedNamesAndTold)
{
    const std::int32_t target = AddFolder(1, "恢复");
    // Siblings that clean alike stay apart; a folder below a cleaned one
    // goes below it.
    const std::string ral =
        "<RAL><Records pathstring=\"Count=7;\\甲&#9;乙:1;\\   :2;\\\u3000:3;\\   \\子:4;\\好:5;\\..:6;\\..\\.:7;\">"
        "<Record ID=\"1\"><Title>一</Title></Record><Record ID=\"2\"><Title>二</Title></Record>"
        "<Record ID=\"3\"><Title>三</Title></Record><Record ID=\"4\"><Title>四</Title></Record>"
        "<Record ID=\"5\"><Title>五</Title></Record><Record ID=\"6\"><Title>六</Title></Record>"
        "<Record ID=\"7\"><Title>七</Title></Record></Records></RAL>";
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), ral);
    ASSERT_EQ(task->SetTargetFolder(Folder(target)), S_OK);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    const std::string report = ErrorManager::GetErrorText();
    const auto in = [&](const std::string& name, std::int32_t parent) {
        const std::string id = Scalar("SELECT FOID FROM Folder WHERE Name='" + name + "' AND ParentID=" +
                                      std::to_string(parent));
        return id.empty() ? -1 : std::stoi(id);
    };
    const struct {
        const char* name;
        const char* parent; // below the target when null
        std::vector<std::string> titles;
    } folders[] = {
        {"甲 乙", nullptr, {"一"}},
        {"未命名目录", nullptr, {"二"}},
        {"未命名目录 (2)", nullptr, {"三"}},
        {"子", "未命名目录", {"四"}},
        {"好", nullptr, {"五"}},
        // A path reads these as the folder itself and its parent.
        {"\uFF0E\uFF0E", nullptr, {"六"}},
        {"\uFF0E", "\uFF0E\uFF0E", {"七"}},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        const std::int32_t parent = f.parent ? in(f.parent, target) : target;
        const std::int32_t id = in(f.name, parent);
        ASSERT_GT(id, 0);
        EXPECT_EQ(Titles(id), f.titles);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Folder WHERE ParentID=" + std::to_string(target)), "5");
    // Each changed name once, as the user can read it; the kept one not.
    for (const char* told : {"“甲\\t乙”", "“甲 乙”", "“   ”", "“\u3000”", "“未命名目录 (2)”", "“..”", "“.”"})
        EXPECT_NE(report.find(told), std::string::npos) << told << "\n" << report;
    EXPECT_EQ(report.find("好"), std::string::npos) << report;
}

// A restored tree keeps its folders that hold no record, at every depth.
TEST_F(ImportFixture, RalFoldersWithoutRecordsComeBack)
{
    const std::int32_t target = AddFolder(1, "恢复");
    const std::string ral = "<RAL><Records pathstring=\"Count=1;\\甲:;\\甲\\乙:1;\\甲\\空:;\\甲\\空\\更深:;\">"
                            "<Record ID=\"1\"><Title>一</Title></Record></Records></RAL>";
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), ral);
    ASSERT_EQ(task->SetTargetFolder(Folder(target)), S_OK);
    ASSERT_TRUE(SUCCEEDED(task->Run(kAllRecords))) << ErrorManager::GetErrorText();
    const auto in = [&](const std::string& name, const std::string& parent) {
        return Scalar("SELECT COUNT(*) FROM Folder WHERE Name='" + name + "' AND ParentID=" + parent);
    };
    const std::string a = Scalar("SELECT FOID FROM Folder WHERE Name='甲' AND ParentID=" + std::to_string(target));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(in("乙", a), "1");
    EXPECT_EQ(in("空", a), "1");
    EXPECT_EQ(in("更深", Scalar("SELECT FOID FROM Folder WHERE Name='空' AND ParentID=" + a)), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Folder WHERE ParentID=" + a), "2");
}

TEST_F(ImportFixture, LinkAttachmentsKeepTitleDescriptionAndKind)
{
    // A link with its own title and description (a backup), and RIS web
    // addresses, which take the address as their title.
    const std::string ral = "<RAL><Records><Record ID=\"1\"><Title>Pages</Title>"
                            "<Adjunct Tag=\"32771\"><Title>出版社页面</Title><Link>https://example.org/a</Link>"
                            "<Describe>开放获取</Describe></Adjunct></Record></Records></RAL>";
    CComPtr<IPluginTask> backup = TextTask(kRalFilterId.data(), ral);
    ASSERT_TRUE(SUCCEEDED(backup->Run(kAllRecords))) << ErrorManager::GetErrorText();
    CComPtr<IPluginTask> ris = TextTask(kRisFilterId.data(),
                                        "TY  - JOUR\r\nTI  - Links\r\nUR  - https://example.org/b; "
                                        "https://example.org/c\r\nER  - \r\n");
    ASSERT_TRUE(SUCCEEDED(ris->Run(kAllRecords))) << ErrorManager::GetErrorText();

    EXPECT_EQ(Scalar("SELECT group_concat(Literature.Title||'|'||Adjunct.Title||'|'||Link||'|'||Describe||'|'||Tag, "
                     "' / ') FROM (SELECT * FROM Adjunct ORDER BY ADID) AS Adjunct JOIN Literature USING(LIID)"),
              "Pages|出版社页面|https://example.org/a|开放获取|3 / "
              "Links|https://example.org/b|https://example.org/b||3 / "
              "Links|https://example.org/c|https://example.org/c||3");
}

TEST_F(ImportFixture, ADroppedDocumentIsKeptAsItsRecordsFullText)
{
    const std::filesystem::path document = home.Path() / "综述.docx";
    WriteFile(document, "not really a word file");
    CComPtr<IPluginTask> task = Task(Variant(kDocumentFilterId.data()));
    task->PutValue(std::string(TaskValue::kFileName), Variant(document.string()));
    ASSERT_TRUE(SUCCEEDED(task->Run(kAllRecords))) << ErrorManager::GetErrorText();

    EXPECT_EQ(Titles(kDefaultImportFolder), std::vector<std::string>{"综述"});
    const std::filesystem::path kept = databasePath.parent_path() / (databasePath.stem().string() + "_mdb");
    EXPECT_TRUE(std::filesystem::exists(kept / "综述.docx"));
    EXPECT_EQ(Scalar("SELECT Tag&15 FROM Adjunct"), "1");
}

// An import run through a runner (a wait box, in the program) tells it the
// records stored after each batch; a cancel between batches, as the box's
// 取消 sends it, ends the import with nothing stored.
TEST_F(ImportFixture, ARunnerHearsEachBatchAndItsCancelStoresNothing)
{
    const auto file = home.WriteFile("many.ris", ManyRisRecords(2500));
    const struct {
        const char* label;
        bool cancel;
        HRESULT ran;
        std::vector<std::int64_t> heard;
        std::int32_t imported;
    } cases[] = {
        {"run to its end", false, S_OK, {1000, 2000, 2500}, 2500},
        {"cancelled after the first batch", true, E_ABORT, {1000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = Snapshot();
        CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
        ASSERT_EQ(task->PutValue(std::string(TaskValue::kFileName), Variant(file.string())), S_OK);
        std::vector<std::int64_t> heard;
        const EngineWorkRunner runner = [&](const EngineWork& work) {
            ASSERT_TRUE(work.cancel);
            work.run([&](std::int64_t done, std::int64_t) {
                heard.push_back(done);
                if (c.cancel)
                    work.cancel();
            });
        };
        EXPECT_EQ(task->RunWithWindowWith(kAllRecords, nullptr, 0, runner), c.ran);
        EXPECT_EQ(heard, c.heard);
        std::int32_t imported = -1;
        ASSERT_EQ(task->GetImportedCount(&imported), S_OK);
        EXPECT_EQ(imported, c.imported);
        if (c.cancel) {
            EXPECT_EQ(Snapshot(), before);
        } else {
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Literature WHERE Title='Record 2500'"), "1");
        }
    }
}

// A whole library's RAL (a backup of the library, the export of its root)
// gives the library back into a new one: its folders below the library's
// own root, and its favourites, recycle bin, 临时题录 and alert folders
// into the library's own, whichever folder the user chose; never a copy of
// the library below the chosen folder beside ordinary folders named like
// the special ones.
TEST_F(ImportFixture, AWholeLibrarysRalFillsTheLibrarysOwnFolders)
{
    // The folders as the library lists them below its root, each with the
    // records filed there; the root itself lists 七, which it cannot hold.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "7"},           {"\\我的题录", ""},  {"\\我的题录\\糖尿病", "1"}, {"\\我的题录\\糖尿病\\空", ""},
        {"\\临时题录", "2"}, {"\\网络资料", ""},  {"\\收藏夹", "1"},           {"\\文献速递1", "3"},
        {"\\回收站", "4"},   {"\\回收站\\旧课题", "5"}, {"\\课题", "6"},
    };
    const auto ral = [&](const std::string& root) {
        std::string paths = "Count=8;";
        for (const auto& [path, ids] : entries)
            paths += (root + path).empty() ? "\\:" + ids + ";" : root + path + ":" + ids + ";";
        std::string text = "<RAL><Records pathstring=\"" + paths + "\">";
        const char* titles[] = {"一", "二", "三", "四", "五", "六", "七"};
        for (int i = 0; i < 7; ++i)
            text += "<Record ID=\"" + std::to_string(i + 1) + "\"><Title>" + titles[i] + "</Title></Record>";
        return text + "</Records></RAL>";
    };
    const struct {
        const char* label;
        // The name the file's paths start with: the library's root's, or
        // none when they start below it.
        std::string root;
        std::int32_t target;
        std::vector<std::string> told;
    } cases[] = {
        {"a backup of the library into its root", "\\我的文献库", kRootFolder,
         {"文件包含整个文献库的目录", "文献库的根目录不存放题录，没有目录的题录已导入“我的题录”"}},
        {"the same into 我的题录", "\\我的文献库", kDefaultImportFolder,
         {"文件包含整个文献库的目录", "没有放在所选的目录“我的题录”中"}},
        {"a list that starts below the root", "", kRootFolder, {"文件包含整个文献库的目录"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new library for each.
        const std::filesystem::path path = home.Path() / "DB" / ("新库" + std::to_string(n++) + ".fvd");
        CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path.string());
        CComPtr<IUserTable> library;
        ASSERT_EQ(CreateInstance(CLSID_UserTable, &library), S_OK);
        ASSERT_EQ(library->Open(path.string(), ""), S_OK);
        CComPtr<IUnknown> connection;
        ASSERT_EQ(library->GetConnection(&connection), S_OK);
        const SqlConnection sql(connection);
        const std::string folders = sql.Scalar("SELECT COUNT(*) FROM Folder");
        CComPtr<IPluginTask> task;
        ASSERT_EQ(manage->CreateTask(Variant(kRalFilterId.data()), library, &task), S_OK);
        task->PutValue(std::string(TaskValue::kSourceType), Variant::Integer(VT_INT, kSourceText));
        task->PutValue(std::string(TaskValue::kContent), Variant(ral(c.root)));
        CComPtr<ILIFolder> target;
        ASSERT_EQ(library->GetFolder(c.target, &target), S_OK);
        ASSERT_EQ(task->SetTargetFolder(target), S_OK) << ErrorManager::GetErrorText();
        ASSERT_EQ(task->Run(kAllRecords), S_FALSE) << ErrorManager::GetErrorText();
        const std::string report = ErrorManager::GetErrorText();
        for (const std::string& told : c.told)
            EXPECT_NE(report.find(told), std::string::npos) << told << "\n" << report;
        Variant intoRoot;
        ASSERT_EQ(task->GetValue(std::string(TaskValue::kImportedIntoRoot), &intoRoot), S_OK);
        EXPECT_EQ(IntegerOfVariant(intoRoot), std::optional<std::int64_t>(kRootFolder)) << "the tree reads its root again";

        const auto titles = [&](const std::string& folder) {
            return sql.Scalar("SELECT group_concat(Title, ',') FROM (SELECT Title FROM Literature JOIN FolderNexus "
                              "USING(LIID) WHERE FOID=(" + folder + ") ORDER BY LIID)");
        };
        const auto child = [](const std::string& parent, const std::string& name) {
            return "SELECT FOID FROM Folder WHERE ParentID=(" + parent + ") AND Name='" + name + "'";
        };
        EXPECT_EQ(titles("2"), "七");
        EXPECT_EQ(titles(child("2", "糖尿病")), "一");
        EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM Folder WHERE FOID=(" + child(child("2", "糖尿病"), "空") + ")"), "1");
        EXPECT_EQ(titles("3"), "二");
        EXPECT_EQ(titles(std::to_string(kFavouritesFolder)), "一") << "the favourites are the library's own";
        EXPECT_EQ(titles(std::to_string(kFirstAlertFolder)), "三");
        EXPECT_EQ(titles(std::to_string(kRecycleBinFolder)), "四");
        EXPECT_EQ(titles(child(std::to_string(kRecycleBinFolder), "旧课题")), "五");
        EXPECT_EQ(titles(child("1", "课题")), "六");
        EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM Folder"), std::to_string(std::stoi(folders) + 4))
            << "no folder but 糖尿病, 空, 旧课题 and 课题 is new";
        // The deleted folder goes back to the library's top when restored.
        CComPtr<ILIFolder> deleted;
        ASSERT_EQ(library->GetFolder(std::stoi(sql.Scalar(child(std::to_string(kRecycleBinFolder), "旧课题"))), &deleted),
                  S_OK);
        ASSERT_EQ(deleted->Restore(), S_OK);
        EXPECT_EQ(titles(child("1", "旧课题")), "五");
    }
}

// The root stands for the whole library only to a RAL file, whose records
// name their folders; a RIS file's records would have no place in it.
TEST_F(ImportFixture, OnlyARalImportTakesTheRootAsItsTarget)
{
    EXPECT_EQ(Task(Variant(kRalFilterId.data()))->SetTargetFolder(Folder(kRootFolder)), S_OK);
    EXPECT_EQ(Task(Variant(kRisFilterId.data()))->SetTargetFolder(Folder(kRootFolder)), E_INVALIDARG);
    TakeErrorInfo();
    // An ordinary RAL into the root: its folders at the library's top, the
    // records that name none in 我的题录.
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), "<RAL><Records pathstring=\"Count=2;\\:1;\\备份夹:2;\">"
                                                              "<Record ID=\"1\"><Title>一</Title></Record>"
                                                              "<Record ID=\"2\"><Title>二</Title></Record></Records></RAL>");
    ASSERT_EQ(task->SetTargetFolder(Folder(kRootFolder)), S_OK);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    EXPECT_NE(ErrorManager::GetErrorText().find("没有目录的题录已导入“我的题录”"), std::string::npos)
        << ErrorManager::GetErrorText();
    EXPECT_EQ(Titles(kDefaultImportFolder), std::vector<std::string>{"一"});
    EXPECT_EQ(Titles(std::stoi(Scalar("SELECT FOID FROM Folder WHERE ParentID=1 AND Name='备份夹'"))),
              std::vector<std::string>{"二"});
}

// A RAL whose folder path is 3,000 levels deep: the import makes the
// folders down to the depth limit, files what lies deeper at the last one
// and says so.
TEST_F(ImportFixture, ADeepRalIsImportedDownToTheDepthLimitAndSaysSo)
{
    const std::int32_t target = AddFolder(1, "深");
    std::string deepest, middle;
    for (int level = 1; level <= 3000; ++level) {
        deepest += "\\d" + std::to_string(level);
        if (level == 50)
            middle = deepest;
    }
    const std::string ral = "<RAL><Records pathstring=\"Count=2;" + deepest + ":1;" + middle +
                            ":2;\"><Record ID=\"1\"><Title>最深</Title></Record>"
                            "<Record ID=\"2\"><Title>第五十层</Title></Record></Records></RAL>";
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), ral);
    ASSERT_EQ(task->SetTargetFolder(Folder(target)), S_OK);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    const std::string report = ErrorManager::GetErrorText();
    EXPECT_NE(report.find("导入了2条题录"), std::string::npos) << report;
    // 深 is at level 1: d99 at the limit.
    EXPECT_NE(report.find("目录“d99”在第100层，它下面的目录超过了层数的限制，没有导入"), std::string::npos) << report;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Folder WHERE Name GLOB 'd[0-9]*'"), "99");
    EXPECT_EQ(Titles(std::stoi(Scalar("SELECT FOID FROM Folder WHERE Name='d99'"))), std::vector<std::string>{"最深"});
    EXPECT_EQ(Titles(std::stoi(Scalar("SELECT FOID FROM Folder WHERE Name='d50'"))),
              std::vector<std::string>{"第五十层"});
}

// A file attachment that comes without its file and names none here (one
// another library kept outside its attachment folder) is no full text with
// nothing behind it: its place stays as a link, and the answer names it.
TEST_F(ImportFixture, AnAttachmentWhoseFileDidNotComeIsNamed)
{
    const auto here = home.WriteFile("在这里.pdf", "%PDF");
    const struct {
        const char* label;
        const char* tag;
        std::string link;
        // The kind and the kept bit the attachment is stored with.
        const char* stored;
        bool named;
    } cases[] = {
        {"an absolute path with no file", "1", "/nowhere/lose8.pdf", "3 0", true},
        {"another computer's path", "1", "D:\\papers\\lose8.pdf", "3 0", true},
        {"a relative path", "2", "../../lose8.pdf", "3 0", true},
        {"a file: address", "4", "file:///nowhere/lose8.png", "3 0", true},
        {"a kept file without its bytes", "32769", "lose8.pdf", "1 32768", true},
        {"a file on this computer", "1", here.string(), "1 0", false},
        {"a web address", "1", "https://example.org/lose8.pdf", "1 0", false},
    };
    std::string ral = "<RAL><Records>";
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = std::to_string(++n);
        ral += "<Record ID=\"" + id + "\"><Title>" + c.label + "</Title><Adjunct Tag=\"" + c.tag + "\"><Title>附件" +
               id + "</Title><Link>" + c.link + "</Link></Adjunct></Record>";
    }
    ral += "</Records></RAL>";
    CComPtr<IPluginTask> task = TextTask(kRalFilterId.data(), ral);
    ASSERT_EQ(task->Run(kAllRecords), S_FALSE);
    const std::string report = ErrorManager::GetErrorText();
    n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string title = "附件" + std::to_string(++n);
        EXPECT_EQ(Scalar("SELECT (Tag&15)||' '||(Tag&32768) FROM Adjunct WHERE Title='" + title + "'"), c.stored);
        EXPECT_EQ(report.find("“" + title + "”的文件没有随题录一起导入") != std::string::npos, c.named) << report;
    }
}

} // namespace FolIO::Test
