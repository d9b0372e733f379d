#pragma once
// RecordsetProvider: the program's side of a data-engine export. The engine
// does not know which records the user means; while IExportManage::Export
// runs, on the user-interface thread, it asks this object, which asks the
// literature list (window 30) and the folder tree (window 17) by sent
// messages for the selection of that moment. A window that is not there
// leaves its answer empty.
//
// The caller keeps the object on its stack for the one export call, sets
// the export type and the source kind (ExportSourceKind) first, and the
// engine holds no reference beyond the call: it is not reference counted.

#include "FolIO/IExportManage.h"

#include <cstdint>
#include <string>

class RecordsetProvider final : public IClientConnector {
public:
    RecordsetProvider() = default;
    RecordsetProvider(const RecordsetProvider&) = delete;
    RecordsetProvider& operator=(const RecordsetProvider&) = delete;

    // IUnknown and IClientConnector give the object itself, anything else
    // E_NOINTERFACE; the counts do nothing.
    HRESULT QueryInterface(const IID& iid, void** object) override;
    using IUnknown::QueryInterface;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetRecordIds(std::int32_t kind, Variant* result, std::string* extra) override;
    HRESULT GetExportType(Variant* type) override;
    HRESULT GetSourceKind(std::int32_t* kind) override;
    HRESULT GetRecordset(std::int32_t kind, ILIRecordCollection** records, CDomDocument* xml) override;

    // An ExportType.
    std::int32_t m_nExportType = 0;
    // An ExportSourceKind.
    std::int32_t m_nSourceKind = 0;

private:
    HRESULT GetListedIds(std::int32_t kind, Variant* result, std::string* extra);
    HRESULT GetTreeNodeId(Variant* result, std::string* extra);
};

// The box text of an export that wrote its file: "导出完成", with the lines
// of its finish notice (IExportManage::GetExportNotes): a 取消 that came once
// the file was whole, what the file holds otherwise than the database.
std::string ExportDoneText(IExportManage* manage);
