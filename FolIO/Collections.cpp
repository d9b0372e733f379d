/*
 * Serves a list of record ids fixed at construction and asks the database for a record on each
 * GetItem call. The count is that of the ids, so it does not follow later deletions.
 */
#include "FolIO/Collections.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"

CComPtr<CUnknownCollection> MakeUnknownCollection()
{
    return MakeComObject<CUnknownCollection>();
}

CLIRecordCollection::CLIRecordCollection(IUserTable* database, std::vector<std::int32_t> ids)
    : database_(database), ids_(std::move(ids))
{
}

bool CLIRecordCollection::InRange(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < ids_.size();
}

HRESULT CLIRecordCollection::GetCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<std::int32_t>(ids_.size());
    return S_OK;
}

// The result is nulled before the range check, so a bad index leaves no stale pointer with the
// caller.
HRESULT CLIRecordCollection::GetItem(std::int32_t index, ILIRecord** record)
{
    if (!record)
        return E_POINTER;
    *record = nullptr;
    if (!InRange(index))
        return E_INVALIDARG;
    return database_->GetRecord(ids_[static_cast<std::size_t>(index)], nullptr, record);
}

HRESULT CLIRecordCollection::GetItemId(std::int32_t index, std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    if (!InRange(index))
        return E_INVALIDARG;
    *id = ids_[static_cast<std::size_t>(index)];
    return S_OK;
}
