/*
 * Holds one item row as a snapshot taken at load. Reads answer from memory under the manager's
 * lock, put_State writes the row first and the snapshot after it, and Delete removes the row
 * through the manager while the snapshot keeps its values.
 */
#include "rss/RssItem.h"

#include "rss/CommandWrap.h"
#include "rss/RecordsetRead.h"
#include "rss/RssErrors.h"

HRESULT CRssItem::InitFromRecordset(CRssManager* manager, ISqlRecordset* recordset)
{
    if (const HRESULT hr = CheckHasRows(recordset); FAILED(hr))
        return hr;
    manager_ = manager;
    database_ = manager->Database();
    // The column position is the RI_Field value, so the SELECT in CRssManager::GetRssItem must
    // follow the enumeration.
    for (int field = 0; field < emRIFieldCount; ++field)
        values_[static_cast<std::size_t>(field)] = ReadColumn(recordset, field);
    id_ = IntegerValue(values_[emITID]);
    return S_OK;
}

HRESULT CRssItem::get_State(RI_STATE* pVal)
{
    if (!pVal)
        return E_POINTER;
    auto guard = manager_->Lock();
    *pVal = static_cast<RI_STATE>(IntegerValue(values_[emState]));
    return S_OK;
}

HRESULT CRssItem::put_State(RI_STATE newVal)
{
    auto guard = manager_->Lock();
    return RunEngineMethod([&] {
        ThrowIfFailed(database_->Execute(FormatSql("UPDATE Item SET State=%d WHERE ROWID=%d;", static_cast<int>(newVal),
                                                   static_cast<int>(id_))),
                      ISqlDatabase::kIID);
        // The value keeps the type the row gave it.
        const VARTYPE type = values_[emState].Type();
        // A value that is no integer, such as an empty one, is replaced by a 32-bit integer.
        const bool integer = type == VT_I1 || type == VT_I2 || type == VT_I4 || type == VT_I8 || type == VT_INT ||
                             type == VT_UI1 || type == VT_UI2 || type == VT_UI4 || type == VT_UI8 || type == VT_UINT;
        values_[emState] = integer ? Variant::Integer(type, newVal) : Variant(std::int32_t{newVal});
        return S_OK;
    });
}

HRESULT CRssItem::get_Value(RI_Field wField, Variant* pVal)
{
    if (!pVal)
        return E_POINTER;
    // The unsigned cast makes -1 a huge number, so one comparison refuses negative and too large
    // fields.
    if (static_cast<std::uint32_t>(wField) > emPubDate)
        return E_INVALIDARG;
    auto guard = manager_->Lock();
    *pVal = values_[static_cast<std::size_t>(wField)];
    return S_OK;
}

HRESULT CRssItem::Delete()
{
    auto guard = manager_->Lock();
    return RunEngineMethod([&] { return manager_->DeleteItem(id_); });
}
