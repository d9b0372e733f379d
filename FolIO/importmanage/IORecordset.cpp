/*
 * Keeps an ordered list of records behind one mutex and tells them apart by COM identity, not by
 * the interface pointer passed in. Add and Remove take the lock and then search through Find,
 * which relies on their holding it. Clear and ForEach move or copy the list out first, so record
 * code they trigger runs with the mutex free. RecordsOf reads any IIORecordset through its
 * interface alone, and Append builds on it.
 */
#include "FolIO/importmanage/IORecordset.h"

#include "Platform/ComError.h"

namespace FolIO {

namespace {

// COM requires QueryInterface for IUnknown to return the same pointer whichever interface of an
// object is asked, so these results can be compared.
CComPtr<IUnknown> Identity(IUnknown* object)
{
    CComPtr<IUnknown> identity;
    if (object)
        object->QueryInterface(&identity);
    return identity;
}

// VT_I2 and VT_I4 are named separately because their numbers lie below the run from VT_I1 to
// VT_UINT.
bool IsIntegerType(VARTYPE vt)
{
    return vt == VT_I2 || vt == VT_I4 || (vt >= VT_I1 && vt <= VT_UINT);
}

} // namespace

// The caller must hold mutex_; it is not recursive, so locking it again here would deadlock.
std::size_t IORecordset::Find(IUnknown* identity) const
{
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (Identity(records_[i]).Get() == identity)
            return i;
    return std::string::npos;
}

HRESULT IORecordset::get_Count(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *count = static_cast<std::int32_t>(records_.size());
    return S_OK;
}

HRESULT IORecordset::get_Item(std::int32_t index, IUnknown** record)
{
    if (!record)
        return E_POINTER;
    *record = nullptr;
    std::lock_guard lock(mutex_);
    // Positions count from 0: with three records, 0 to 2 are accepted and 3 is refused.
    if (index < 0 || static_cast<std::size_t>(index) >= records_.size())
        return E_INVALIDARG;
    return records_[static_cast<std::size_t>(index)]->QueryInterface(record);
}

HRESULT IORecordset::Add(IUnknown* record)
{
    const CComQIPtr<IIORecord> item(record);
    if (!item)
        return E_INVALIDARG;
    const CComPtr<IUnknown> identity = Identity(record);
    std::lock_guard lock(mutex_);
    // A duplicate gives S_FALSE, which still passes SUCCEEDED, and keeps its first position.
    if (Find(identity) != std::string::npos)
        return S_FALSE;
    records_.push_back(item);
    return S_OK;
}

HRESULT IORecordset::Remove(const Variant& which)
{
    std::lock_guard lock(mutex_);
    // An integer means a position and an object means the record itself; a bad position is an
    // error, while a record not in the set is only S_FALSE.
    if (IsIntegerType(which.Type())) {
        const auto index = which.ToInt64();
        if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= records_.size())
            return E_INVALIDARG;
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(*index));
        return S_OK;
    }
    if (which.Type() != VT_UNKNOWN && which.Type() != VT_DISPATCH)
        return E_INVALIDARG;
    const CComPtr<IUnknown> identity = Identity(which.ObjectValue());
    if (!identity)
        return E_INVALIDARG;
    const std::size_t at = Find(identity);
    if (at == std::string::npos)
        return S_FALSE;
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
    return S_OK;
}

HRESULT IORecordset::Clear()
{
    // Declared outside the locked block so that the last references are released after the mutex
    // is free; a record's destructor may then use the set.
    std::vector<CComPtr<IIORecord>> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(records_);
    }
    return S_OK;
}

HRESULT IORecordset::Append(IIORecordset* other)
{
    if (!other)
        return E_INVALIDARG;
    try {
        // RecordsOf finishes its list before the first Add, so appending a set to itself ends,
        // with each record found a duplicate.
        for (const CComPtr<IIORecord>& record : RecordsOf(other))
            Add(record);
        return S_OK;
    } catch (const CComError& e) {
        return e.Error();
    }
}

HRESULT IORecordset::ForEach(std::int32_t flags)
{
    std::vector<CComPtr<IIORecord>> records;
    {
        std::lock_guard lock(mutex_);
        records = records_;
    }
    for (const CComPtr<IIORecord>& record : records) {
        HRESULT hr = S_OK;
        // The steps run in this order on one record before the next; the first failure ends the
        // walk, and earlier records keep their changes.
        if (flags & kRecordTrim)
            hr = record->Trim();
        if (SUCCEEDED(hr) && (flags & kRecordFillDefaultType))
            hr = record->FillDefaultType();
        if (SUCCEEDED(hr) && (flags & kRecordClearFormatted))
            hr = record->ClearFormatted();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

std::vector<CComPtr<IIORecord>> RecordsOf(IIORecordset* records, std::int32_t count)
{
    std::vector<CComPtr<IIORecord>> result;
    if (!records)
        return result;
    std::int32_t total = 0;
    ThrowIfFailed(records->get_Count(&total), IIORecordset::kIID);
    // The count only lowers the total: 5 asked of 3 records gives 3.
    if (count >= 0 && count < total)
        total = count;
    for (std::int32_t i = 0; i < total; ++i) {
        CComPtr<IUnknown> item;
        ThrowIfFailed(records->get_Item(i, &item), IIORecordset::kIID);
        const CComQIPtr<IIORecord> record(item.Get());
        // The message counts from 1, so index 0 is reported as item 1.
        if (!record)
            throw CComError(E_INVALIDARG, "题录集中第" + std::to_string(i + 1) + "项不是题录");
        result.push_back(record);
    }
    return result;
}

} // namespace FolIO
