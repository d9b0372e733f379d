#pragma once
// CUpdateHistoryRow: a row of `AtUpdHistory`, one run of an automatic-update
// task that imported records (IUpdateHistoryRow): 0 AHID, 1 UPID,
// 2 UpdateTime, 3 Policy, 4 UpdCount, 5 FOID, 6 UpdateIDs.

#include "FolIO/IRows.h"
#include "FolIO/TableRow.h"
#include "Platform/ComObject.h"

#include <string>

class CUserTable;
struct IUnknownCollection;

class CUpdateHistoryRow final : public CComObjectRoot<IUpdateHistoryRow> {
public:
    explicit CUpdateHistoryRow(CUserTable* database);

    // The runs a filter selects: "UPID=<id>" (a trailing ";" and blanks
    // allowed) or empty for every run. Any other text is refused.
    static CComPtr<IUnknownCollection> Select(CUserTable* database, const std::string& filter);

    HRESULT GetField(std::int32_t field, Variant* value) override;
    HRESULT PutField(std::int32_t field, const Variant& value) override;
    HRESULT Save() override;

private:
    static std::vector<FolIO::RowColumn> Columns();

    CComPtr<CUserTable> database_;
    FolIO::TableRow row_;
};
