/*
 * Gives access by field number to a row of the automatic-update history and selects such rows by
 * task. Reading, changing and saving a field are passed to a TableRow that is set up from
 * Columns(). Select turns its filter text into a task id, binds that id as a parameter and wraps
 * each row it reads in an object of its own.
 */
#include "FolIO/UpdateHistoryRow.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/IdList.h"
#include "FolIO/UserTable.h"

#include <cctype>

using FolIO::EngineCall;

namespace {

std::string_view Trim(std::string_view text)
{
    // The cast matters: isspace is undefined for negative values, which the bytes of non-ASCII
    // UTF-8 text are where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The task a history filter names; nullopt for every task.
std::optional<std::int32_t> FilteredTask(std::string_view filter)
{
    std::string_view text = Trim(filter);
    // One closing semicolon is dropped and the rest trimmed again: " upid=7 ; " becomes "upid=7"
    // and selects task 7. A lone ";" counts as an empty filter.
    if (!text.empty() && text.back() == ';')
        text = Trim(text.substr(0, text.size() - 1));
    if (text.empty())
        return std::nullopt;
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos) {
        std::string name(Trim(text.substr(0, equals)));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string_view value = text.substr(equals + 1);
        if (name == "UPID" && value.find(',') == std::string_view::npos) {
            // A value that is no id list is not reported from here. It falls through to the throw
            // below, whose message quotes the whole filter.
            try {
                const auto ids = FolIO::ParseIdList(value);
                if (ids.size() == 1)
                    return ids.front();
            } catch (const CComError&) {
            }
        }
    }
    throw CComError(E_INVALIDARG, "不支持的更新记录筛选条件：“" + std::string(filter) + "”");
}

} // namespace

std::vector<FolIO::RowColumn> CUpdateHistoryRow::Columns()
{
    // The position in this list is the field number that GetField and PutField take, so reordering
    // it changes what callers read and write.
    return {
        {"AHID", Variant()},        {"UPID", Variant(), true}, {"UpdateTime", Variant::Date(0)},
        {"Policy", Variant("")},    {"UpdCount", Variant(0)},  {"FOID", Variant()},
        {"UpdateIDs", Variant()},
    };
}

CUpdateHistoryRow::CUpdateHistoryRow(CUserTable* database)
    : database_(database), row_(database, "AtUpdHistory", Columns())
{
}

CComPtr<IUnknownCollection> CUpdateHistoryRow::Select(CUserTable* database, const std::string& filter)
{
    const auto task = FilteredTask(filter);
    auto collection = MakeUnknownCollection();
    // The condition and the parameters depend on the same test and must stay in step: "UPID=?"
    // with one value, or no condition and no values.
    for (auto& values : FolIO::TableRow::ReadAll(database, "AtUpdHistory", Columns(), task ? "UPID=?" : "",
                                                 task ? SqlParams{Variant(*task)} : SqlParams{})) {
        auto row = MakeComObject<CUpdateHistoryRow>(database);
        row->row_.Assign(std::move(values));
        collection->Append(static_cast<IUpdateHistoryRow*>(row.Get()));
    }
    return CComPtr<IUnknownCollection>(collection.Get());
}

HRESULT CUpdateHistoryRow::GetField(std::int32_t field, Variant* value)
{
    if (!value)
        return E_POINTER;
    return EngineCall("UpdateHistoryRow", [&] {
        *value = row_.Get(field);
        return S_OK;
    });
}

HRESULT CUpdateHistoryRow::PutField(std::int32_t field, const Variant& value)
{
    return EngineCall("UpdateHistoryRow", [&] {
        row_.Put(field, value);
        return S_OK;
    });
}

HRESULT CUpdateHistoryRow::Save()
{
    return EngineCall("UpdateHistoryRow", [&] {
        row_.Save();
        return S_OK;
    });
}
