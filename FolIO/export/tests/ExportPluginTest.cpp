// The export plug-ins on their own: parameters, the records they name,
// files, pages and single records.

#include "FolIO/export/tests/ExportTestFixture.h"

#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/import/RisReader.h"
#include "SRC/DomDocument.h"

#include <gtest/gtest.h>

namespace {

using namespace FolIO;

// Parameter keys travel as 32-bit numbers; a key given as text is refused, as the first case of
// the next test shows.
Variant Key(std::int32_t key) { return Variant(key); }

class ExportPluginTest : public Test::ExportFixture {
protected:
    // The titles in a RIS export of what the parameters name.
    std::vector<std::string> RisTitles(IExportPlugin* ris)
    {
        // The calls within a test share this file, so a later export also has to replace what an
        // earlier one wrote.
        const auto file = home.Path() / "titles.ris";
        Variant written;
        EXPECT_EQ(ris->Export(db.Get(), Variant(file.string()), &written), S_OK);
        std::vector<std::string> titles;
        for (const ImportRecord& record : RisReader().ReadFile(file).records)
            titles.emplace_back(record.Get("Title"));
        // The export reports how many records it wrote; that number is held against what the
        // reader finds in the file.
        EXPECT_EQ(written.IntValue(), static_cast<std::int64_t>(titles.size()));
        return titles;
    }
};

TEST_F(ExportPluginTest, BadParametersAreRefusedAndKeepTheRecordsChosenBefore)
{
    const CComPtr<IExportPlugin> ris = Plugin(kRisExportId);
    const std::int32_t liid = Article(1, "kept");
    // This is the choice that each refused call below has to leave in place; the titles read at
    // the end show whether it did.
    ASSERT_EQ(ris->SetParam(Key(kExportParamRecordIds), Variant(std::to_string(liid))), S_OK);
    struct Case {
        const char* label;
        Variant key;
        Variant value;
    } cases[] = {
        {"key as text", Variant("103"), Variant("1")},
        {"id list with a word", Key(kExportParamRecordIds), Variant("1,x")},
        {"id list with SQL", Key(kExportParamRecordIds), Variant("1) OR (1=1")},
        {"empty id list", Key(kExportParamRecordIds), Variant("")},
        {"id list as number", Key(kExportParamRecordIds), Variant(std::int32_t{5})},
        {"folder 0", Key(kExportParamFolder), Variant(std::int32_t{0})},
        {"folder as text", Key(kExportParamFolder), Variant("1")},
        {"records that are no collection", Key(kExportParamRecords), Variant(CComPtr<IUnknown>(db.Get()))},
        {"description as number", Key(kExportParamDescription), Variant(std::int32_t{1})},
    };
    // A list is refused as a whole: "1,x" does not fall back to record 1, and text that is not a
    // list of ids never gets as far as a query.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ris->SetParam(c.key, c.value), E_INVALIDARG);
    }
    EXPECT_EQ(ris->SetParam(Key(1), Variant(std::int32_t{0})), S_OK) << "keys without a meaning are kept";
    EXPECT_EQ(RisTitles(ris.Get()), (std::vector<std::string>{"kept"}));
}

TEST_F(ExportPluginTest, RecordsByFolderWithItsSubfoldersOrById)
{
    const std::int32_t a = AddFolder(1, "A");
    const std::int32_t b = AddFolder(a, "B");
    const std::int32_t inA = Article(a, "in A");
    Article(b, "in B");
    const std::int32_t elsewhere = Article(1, "elsewhere");
    const CComPtr<IExportPlugin> ris = Plugin(kRisExportId);

    // With nothing named on the plug-in, Export fails; it does not fall back to the whole library.
    Variant none;
    EXPECT_EQ(ris->Export(db.Get(), Variant((home.Path() / "x.ris").string()), &none), E_INVALIDARG)
        << "no records named yet";

    ASSERT_EQ(ris->SetParam(Key(kExportParamFolder), Variant(std::int32_t{a})), S_OK);
    EXPECT_EQ(RisTitles(ris.Get()), (std::vector<std::string>{"in A", "in B"}));

    // The id list takes the place of the folder, so "in B" is gone. A comma at the end is allowed,
    // and the result does not follow the order of the list, which names "elsewhere" first.
    ASSERT_EQ(ris->SetParam(Key(kExportParamRecordIds), Variant(std::to_string(elsewhere) + "," + std::to_string(inA) + ",")),
              S_OK);
    EXPECT_EQ(RisTitles(ris.Get()), (std::vector<std::string>{"in A", "elsewhere"}));

    // SetParam is not given a database and accepts the number; Export is where the unknown folder
    // is refused, and no file may appear.
    ASSERT_EQ(ris->SetParam(Key(kExportParamFolder), Variant(std::int32_t{4711})), S_OK);
    EXPECT_EQ(ris->Export(db.Get(), Variant((home.Path() / "x.ris").string()), &none), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "x.ris"));
}

TEST_F(ExportPluginTest, PrintPagesAreHtmlInEveryFormat)
{
    const std::int32_t liid = Article(1, "Aspirin & stroke");
    for (const GUID& id : {kConciseExportId, kDetailedExportId, kRisExportId}) {
        const CComPtr<IExportPlugin> plugin = Plugin(id);
        ASSERT_EQ(plugin->SetParam(Key(kExportParamRecordIds), Variant(std::to_string(liid))), S_OK);
        Variant page;
        // A number where the path would stand asks for a page: the HTML comes back as text in the
        // result, where an export to a file puts its record count.
        ASSERT_EQ(plugin->Export(db.Get(), Variant(std::int32_t{0}), &page), S_OK);
        ASSERT_EQ(page.Type(), VT_BSTR);
        EXPECT_NE(page.StringValue().find("charset=UTF-8"), std::string::npos);
        EXPECT_NE(page.StringValue().find("Aspirin &amp; stroke"), std::string::npos) << page.StringValue();
    }
}

TEST_F(ExportPluginTest, SingleRecordsForTheRecordView)
{
    const CComPtr<ILIRecord> record = Record(Article(1, "One record"));
    std::string text;
    // Both reference list formats answer with EXPORTDATA XML, not with the finished citation; RIS
    // answers with text that its reader takes.
    ASSERT_EQ(Plugin(kConciseExportId)->ExportRecord(record.Get(), 0, &text), S_OK);
    CDomDocument document;
    ASSERT_TRUE(document.LoadXml(text)) << text;
    EXPECT_EQ(document.SelectSingleNode("/EXPORTDATA/RECORD/FIELD[@ID='Title']").GetText().GetWideText(),
              "One record");
    ASSERT_EQ(Plugin(kDetailedExportId)->ExportRecord(record.Get(), 0, &text), S_OK);
    ASSERT_TRUE(document.LoadXml(text));
    // ID holds the column name and NAME the label shown to the user.
    EXPECT_EQ(document.SelectSingleNode("/EXPORTDATA/RECORD/FIELD[@ID='Magazine']/@NAME").GetText().GetWideText(),
              "期刊");

    ASSERT_EQ(Plugin(kRisExportId)->ExportRecord(record.Get(), 0, &text), S_OK);
    EXPECT_EQ(RisReader().ReadText(text).records.at(0).Get("Title"), "One record");
    // `text` still holds the RIS record from the call above, so the check after this one shows
    // that a refused call clears it.
    EXPECT_EQ(Plugin(kRisExportId)->ExportRecord(nullptr, 0, &text), E_POINTER);
    EXPECT_TRUE(text.empty());
}

TEST_F(ExportPluginTest, AFailedExportLeavesTheOldFileAndNoPart)
{
    const auto file = home.WriteFile("list.txt", "old list");
    // SetCitManager is not called on this one, so the concise list cannot be formatted and the
    // export fails although its records are named.
    auto lonely = MakeComObject<ExportManage>(); // no citation manager
    CComPtr<IUnknownCollection> plugins;
    ASSERT_EQ(lonely->GetFormats(&plugins), S_OK);
    // The concise list comes first among the formats, an order that ExportManageTest checks.
    const CComPtr<IExportPlugin> concise = Elements<IExportPlugin>(plugins.Get()).front();
    ASSERT_EQ(concise->SetParam(Key(kExportParamRecordIds), Variant(std::to_string(Article(1, "x")))), S_OK);
    Variant written;
    EXPECT_TRUE(FAILED(concise->Export(db.Get(), Variant(file.string()), &written)));
    EXPECT_EQ(home.ReadFile("list.txt"), "old list");
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "list.txt.part"));

    // The same target with a plug-in of the wired manager: this time the old text is replaced in
    // full.
    const CComPtr<IExportPlugin> wired = Plugin(kConciseExportId);
    ASSERT_EQ(wired->SetParam(Key(kExportParamRecordIds), Variant(std::to_string(Article(1, "New list")))), S_OK);
    ASSERT_EQ(wired->Export(db.Get(), Variant(file.string()), &written), S_OK);
    EXPECT_EQ(written.IntValue(), 1);
    // Just the title comes from this test; author, magazine and year are the ones Article() gives
    // each record.
    EXPECT_EQ(home.ReadFile("list.txt"), "Smith, John A. New list. The Lancet, 2015.");
}

} // namespace
