/*
 * Shows one row of `Appeal` and four values of its `Literature` record as a single run of numbered
 * columns. Numbers 0 to 5 go to row_, 6 to 9 to recordValues_, a copy that ReadRecordValues takes
 * when All loads a row and again after each Save. A LIID changed through PutValue therefore leaves
 * columns 6 to 9 on the old record until Save.
 */
#include "FolIO/Appeal.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"
#include "Platform/OleDate.h"

using FolIO::EngineCall;

namespace {

constexpr std::int32_t kStoredColumns = 6;
constexpr std::int32_t kColumnCount = 10;
constexpr std::int32_t kTimeColumn = 2;

} // namespace

// The position in this list is the column number that callers and kTimeColumn use, so the order
// must stay.
std::vector<FolIO::RowColumn> CAppeal::Columns()
{
    return {
        {"APID", Variant()}, {"LIID", Variant(), true}, {"AppealTime", Variant::Date(0)},
        {"State", Variant(0)}, {"Thid", Variant()},     {"RefToken", Variant()},
    };
}

CAppeal::CAppeal(CUserTable* database)
    : database_(database), row_(database, "Appeal", Columns()), recordValues_(kColumnCount - kStoredColumns)
{
}

CComPtr<IUnknownCollection> CAppeal::All(CUserTable* database)
{
    auto collection = MakeUnknownCollection();
    for (auto& values : FolIO::TableRow::ReadAll(database, "Appeal", Columns(), {}, {})) {
        auto appeal = MakeComObject<CAppeal>(database);
        // The row must be assigned first: ReadRecordValues takes the LIID from it.
        appeal->row_.Assign(std::move(values));
        appeal->ReadRecordValues();
        collection->Append(static_cast<IAppeal*>(appeal.Get()));
    }
    return CComPtr<IUnknownCollection>(collection.Get());
}

void CAppeal::ReadRecordValues()
{
    // Cleared before the lookup, so a row without LIID, or one whose record is gone, shows four
    // empty values and not those of an earlier record.
    recordValues_.assign(kColumnCount - kStoredColumns, Variant());
    const auto liid = row_.Get(1).ToInt32();
    if (!liid)
        return;
    auto rows = database_->Sql().Query("SELECT Title,Magazine,AccessNum,PubYear FROM Literature WHERE LIID=?",
                                       {Variant(*liid)});
    if (FolIO::AtEnd(rows))
        return;
    for (int i = 0; i < kColumnCount - kStoredColumns; ++i) {
        Variant value = FolIO::Column(rows, i);
        recordValues_[static_cast<std::size_t>(i)] = value.IsNull() ? Variant() : std::move(value);
    }
}

HRESULT CAppeal::GetValue(std::int32_t column, Variant* value)
{
    if (!value)
        return E_POINTER;
    return EngineCall("Appeal", [&] {
        // Column 8, for example, is recordValues_[2], the AccessNum.
        if (column >= kStoredColumns && column < kColumnCount)
            *value = recordValues_[static_cast<std::size_t>(column - kStoredColumns)];
        else
            *value = row_.Get(column);
        return S_OK;
    });
}

HRESULT CAppeal::PutValue(std::int32_t column, const Variant& value)
{
    return EngineCall("Appeal", [&] {
        if (column == 0 || column == kTimeColumn || column >= kStoredColumns)
            throw CComError(E_INVALIDARG, "全文求助的第 " + std::to_string(column) + " 列不能写入");
        row_.Put(column, value);
        return S_OK;
    });
}

HRESULT CAppeal::Save()
{
    return EngineCall("Appeal", [&] {
        // A key of 0 marks a row not stored yet, so the request time is set once and later saves
        // keep it. It goes straight to row_ because PutValue refuses this column.
        if (row_.Key() == 0)
            row_.Put(kTimeColumn, Variant::Date(OleDateNow()));
        row_.Save();
        ReadRecordValues();
        return S_OK;
    });
}

HRESULT CAppeal::Delete()
{
    return EngineCall("Appeal", [&] {
        row_.Delete();
        return S_OK;
    });
}
