/*
 * Plays the program's record callback from values a test sets, and prepares a database with an
 * ExportManage ready to export from it. The callback logs each request before checking it, so
 * refused requests appear in `calls` too. SetUp has to keep its order: the citation formats are
 * copied into the home folder before they are loaded from there, and the templates are loaded
 * first because the formats need them. Tests then store articles, fetch them as a collection and
 * pick a plug-in by its id.
 */
#include "FolIO/export/tests/ExportTestFixture.h"

#include "FolIO/IdList.h"
#include "FolIO/Templates.h"
#include "FolIO/import/TypeMap.h"

namespace FolIO::Test {

HRESULT FakeProvider::GetRecordIds(std::int32_t kind, Variant* result, std::string* extra)
{
    calls.push_back("GetRecordIds " + std::to_string(kind) + (extra ? " extra" : ""));
    // The checks run from hard failure to empty: a wrong kind, then the failure a test asked for,
    // then S_FALSE for no selection. `result` and `extra` are written only on S_OK.
    if (!result || kind != sourceKind)
        return E_FAIL;
    if (FAILED(failIds))
        return failIds;
    if (ids.empty())
        return S_FALSE;
    *result = Variant(ids);
    if (extra)
        *extra = this->extra;
    return S_OK;
}

HRESULT FakeProvider::GetExportType(Variant* type)
{
    calls.push_back("GetExportType");
    if (!type)
        return E_FAIL;
    *type = Variant(exportType);
    return S_OK;
}

HRESULT FakeProvider::GetSourceKind(std::int32_t* kind)
{
    calls.push_back("GetSourceKind");
    if (!kind)
        return E_FAIL;
    *kind = sourceKind;
    return S_OK;
}

HRESULT FakeProvider::GetRecordset(std::int32_t kind, ILIRecordCollection** out, CDomDocument* xml)
{
    calls.push_back("GetRecordset " + std::to_string(kind) + (out ? " records" : "") + (xml ? " xml" : ""));
    if (!out && !xml)
        return E_POINTER;
    if (out)
        return records.CopyTo(out);
    return S_OK;
}

void ExportFixture::SetUp()
{
    UserTableFixture::SetUp();
    std::filesystem::copy(Folivex::Test::SourceFolder() / "data/program/CitFormats", home.Path() / "CitFormats");
    auto templates = MakeComObject<Templates>();
    ASSERT_EQ(templates->Load(Variant((Folivex::Test::SourceFolder() / "data/program/Template.xml").string())), S_OK);
    ASSERT_EQ(citManager->LoadFormats(home.Path().string(), templates.Get()), S_OK);
    ASSERT_EQ(exportManage->SetTemplates(templates.Get()), S_OK);
    ASSERT_EQ(exportManage->SetCitManager(citManager.Get()), S_OK);
    ASSERT_EQ(exportManage->SetProgramFolder(home.Path().string()), S_OK);
}

std::int32_t ExportFixture::Article(std::int32_t folder, const std::string& title)
{
    ImportRecord record;
    record.type = std::string(kJournalArticleType);
    record.Set("Title", title);
    record.Set("Author", "Smith, John A.");
    record.Set("Magazine", "The Lancet");
    record.Set("PubYear", "2015");
    return StoreRecord(Folder(folder), record, home.Path() / "scratch");
}

CComPtr<ILIRecordCollection> ExportFixture::Records(const std::vector<std::int32_t>& ids) const
{
    CComPtr<ILIRecordCollection> records;
    // The ids go into the condition as numbers: {5, 6} becomes `IN (5,6)`.
    ThrowIfFailed(Folder(1)->GetRecords("WHERE Literature.LIID IN (" + JoinIds(ids) + ")", 1, &records));
    return records;
}

CComPtr<IExportPlugin> ExportFixture::Plugin(const GUID& id) const
{
    CComPtr<IUnknownCollection> plugins;
    ThrowIfFailed(exportManage->GetFormats(&plugins));
    for (const auto& plugin : Elements<IExportPlugin>(plugins.Get())) {
        GUID pluginId;
        // Empty elements and plug-ins that cannot tell their id are passed over; a GUID nobody has
        // gives a null pointer.
        if (plugin && SUCCEEDED(plugin->get_ID(&pluginId)) && pluginId == id)
            return plugin;
    }
    return nullptr;
}

} // namespace FolIO::Test
