#pragma once
// CAutoUpdateRow: a row of `AutoUpdate`, one automatic-update task
// (IAutoUpdateRow): 0 UPID, 1 TYPE, 2 Title, 3 Description, 4 LastTime,
// 5 State, 6 Policy.

#include "FolIO/IRows.h"
#include "FolIO/TableRow.h"
#include "Platform/ComObject.h"

class CUserTable;
struct IUnknownCollection;

class CAutoUpdateRow final : public CComObjectRoot<IAutoUpdateRow> {
public:
    explicit CAutoUpdateRow(CUserTable* database);

    // Every task by UPID.
    static CComPtr<IUnknownCollection> All(CUserTable* database);

    HRESULT GetField(std::int32_t field, Variant* value) override;
    HRESULT PutField(std::int32_t field, const Variant& value) override;
    HRESULT Save() override;
    HRESULT Delete() override;

private:
    static std::vector<FolIO::RowColumn> Columns();

    CComPtr<CUserTable> database_;
    FolIO::TableRow row_;
};
