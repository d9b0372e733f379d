#pragma once
// The engine's collection objects.
//
// CCollectionOnATL is an ordered list of interface references that its
// creator fills (Append adds a reference to each element) and that callers
// read through IUnknownCollection by count and zero-based index. Every
// element handed out carries its own reference, so an element outlives the
// collection as long as somebody holds it. When the collection goes, its
// elements are released from the tail end.
//
// CLIRecordCollection is a list of record ids of one database whose record
// objects are read only when a caller asks for them.

#include "FolIO/ICollections.h"
#include "Platform/ComObject.h"
#include "Platform/ComPtr.h"

#include <cstdint>
#include <vector>

struct IUserTable;

template<class CollectionInterface>
class CCollectionOnATL final : public CComObjectRoot<CollectionInterface> {
public:
    HRESULT get_Count(std::int32_t* count) override
    {
        if (!count)
            return E_POINTER;
        *count = static_cast<std::int32_t>(items_.size());
        return S_OK;
    }

    HRESULT get_Item(std::int32_t index, IUnknown** item) override
    {
        if (!item)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
            return E_INVALIDARG;
        return items_[static_cast<std::size_t>(index)].CopyTo(item);
    }

    // Creator side: appends an element, adding a reference to it.
    void Append(IUnknown* item) { items_.emplace_back(item); }

    ~CCollectionOnATL() override
    {
        while (!items_.empty())
            items_.pop_back();
    }

private:
    std::vector<CComPtr<IUnknown>> items_;
};

using CUnknownCollection = CCollectionOnATL<IUnknownCollection>;

// A new, empty collection; its creator fills it with Append.
CComPtr<CUnknownCollection> MakeUnknownCollection();

class CLIRecordCollection final : public CComObjectRoot<ILIRecordCollection> {
public:
    CLIRecordCollection(IUserTable* database, std::vector<std::int32_t> ids);

    HRESULT GetCount(std::int32_t* count) override;
    HRESULT GetItem(std::int32_t index, ILIRecord** record) override;
    HRESULT GetItemId(std::int32_t index, std::int32_t* id) override;

private:
    bool InRange(std::int32_t index) const;

    CComPtr<IUserTable> database_;
    std::vector<std::int32_t> ids_;
};
