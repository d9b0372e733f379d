#pragma once
// A database, the citation formats of the source tree and an ExportManage
// wired to them, for the export tests; and a record callback that stands in
// for the program's.

#include "FolIO/IExportManage.h"
#include "FolIO/citation/CitManager.h"
#include "FolIO/export/ExportManage.h"
#include "FolIO/export/tests/StoredRecords.h"
#include "FolIO/tests/UserTableFixture.h"

#include <string>
#include <vector>

namespace FolIO::Test {

// Answers as the program's callback does, from what the test put in.
class FakeProvider final : public IClientConnector {
public:
    HRESULT QueryInterface(const IID&, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }

    HRESULT GetRecordIds(std::int32_t kind, Variant* result, std::string* extra) override;
    HRESULT GetExportType(Variant* type) override;
    HRESULT GetSourceKind(std::int32_t* kind) override;
    HRESULT GetRecordset(std::int32_t kind, ILIRecordCollection** records, CDomDocument* xml) override;

    std::int32_t sourceKind = kExportSelectedRecords;
    std::int32_t exportType = kExportFromLibrary;
    // The selection: ids joined by commas, the folder text of the tree.
    std::string ids;
    std::string extra;
    CComPtr<ILIRecordCollection> records;
    HRESULT failIds = S_OK;
    std::vector<std::string> calls;
};

class ExportFixture : public UserTableFixture {
protected:
    void SetUp() override;

    // A stored journal article with a few fields; its LIID.
    std::int32_t Article(std::int32_t folder, const std::string& title);
    CComPtr<ILIRecordCollection> Records(const std::vector<std::int32_t>& ids) const;
    CComPtr<IExportPlugin> Plugin(const GUID& id) const;

    CComPtr<CitManager> citManager = MakeComObject<CitManager>();
    CComPtr<ExportManage> exportManage = MakeComObject<ExportManage>();
};

} // namespace FolIO::Test
