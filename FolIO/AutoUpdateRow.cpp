/*
 * Gives access by field number to one row of `AutoUpdate`, with row_ doing the reading, writing
 * and deleting. All builds one object for each stored row, while a newly constructed object starts
 * from the defaults in Columns. PutField goes to row_ alone, and Save is a separate call. No field
 * number is singled out here, so which ones are accepted is up to row_.
 */
#include "FolIO/AutoUpdateRow.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/UserTable.h"

using FolIO::EngineCall;

// The position in this list is the field number of GetField and PutField. ReadAll and the
// constructor share the list, which keeps loaded values in step with row_.
std::vector<FolIO::RowColumn> CAutoUpdateRow::Columns()
{
    return {
        {"UPID", Variant()},
        {"TYPE", Variant(), true},
        {"Title", Variant()},
        {"Description", Variant()},
        // A task that never ran: everything since the start of time is new.
        {"LastTime", Variant::Date(0)},
        {"State", Variant(1)},
        {"Policy", Variant()},
    };
}

CAutoUpdateRow::CAutoUpdateRow(CUserTable* database) : database_(database), row_(database, "AutoUpdate", Columns()) {}

CComPtr<IUnknownCollection> CAutoUpdateRow::All(CUserTable* database)
{
    auto collection = MakeUnknownCollection();
    for (auto& values : FolIO::TableRow::ReadAll(database, "AutoUpdate", Columns(), {}, {})) {
        auto row = MakeComObject<CAutoUpdateRow>(database);
        row->row_.Assign(std::move(values));
        collection->Append(static_cast<IAutoUpdateRow*>(row.Get()));
    }
    return CComPtr<IUnknownCollection>(collection.Get());
}

HRESULT CAutoUpdateRow::GetField(std::int32_t field, Variant* value)
{
    if (!value)
        return E_POINTER;
    return EngineCall("AutoUpdateRow", [&] {
        *value = row_.Get(field);
        return S_OK;
    });
}

HRESULT CAutoUpdateRow::PutField(std::int32_t field, const Variant& value)
{
    return EngineCall("AutoUpdateRow", [&] {
        row_.Put(field, value);
        return S_OK;
    });
}

HRESULT CAutoUpdateRow::Save()
{
    return EngineCall("AutoUpdateRow", [&] {
        row_.Save();
        return S_OK;
    });
}

HRESULT CAutoUpdateRow::Delete()
{
    return EngineCall("AutoUpdateRow", [&] {
        row_.Delete();
        return S_OK;
    });
}
