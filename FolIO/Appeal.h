#pragma once
// CAppeal: a full-text request (IAppeal), a row of `Appeal` together with
// four values of its record: 0 APID, 1 LIID, 2 AppealTime, 3 State, 4 Thid,
// 5 RefToken; 6 Title, 7 Magazine, 8 PMID (`AccessNum`), 9 PubYear.

#include "FolIO/IRows.h"
#include "FolIO/TableRow.h"
#include "Platform/ComObject.h"

class CUserTable;
struct IUnknownCollection;

class CAppeal final : public CComObjectRoot<IAppeal> {
public:
    explicit CAppeal(CUserTable* database);

    // Every request by APID.
    static CComPtr<IUnknownCollection> All(CUserTable* database);

    HRESULT GetValue(std::int32_t column, Variant* value) override;
    HRESULT PutValue(std::int32_t column, const Variant& value) override;
    HRESULT Save() override;
    HRESULT Delete() override;

private:
    static std::vector<FolIO::RowColumn> Columns();
    void ReadRecordValues();

    CComPtr<CUserTable> database_;
    FolIO::TableRow row_;
    // Columns 6 to 9, read from the record.
    std::vector<Variant> recordValues_;
};
