/*
 * Turns a vector of reference-counted elements into a read-only collection object.
 * MakeRssCollection moves the vector into a new object, and the getters then answer from that
 * fixed list, so they take no lock.
 */
#pragma once
// CRssCollection: the one collection class behind IRssFolderCollection,
// IRssChannelCollection, IRssItemCollection and IOutlineCollection. It holds
// the elements a property read, each with one reference, and never changes.

#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/ComObject.h"
#include "Platform/ComPtr.h"

template<class Collection, class Element>
class CRssCollection final : public CComObjectRoot<Collection> {
public:
    explicit CRssCollection(std::vector<CComPtr<Element>> elements) : elements_(std::move(elements)) {}

    HRESULT get_Count(std::int32_t* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = static_cast<std::int32_t>(elements_.size());
        return S_OK;
    }

    HRESULT get_Item(std::int32_t lIndex, Element** pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = nullptr;
        // Valid indexes run from 0 to Count - 1. With three elements, index 3 gives E_INVALIDARG
        // and leaves *pVal null.
        if (lIndex < 0 || static_cast<std::size_t>(lIndex) >= elements_.size())
            return E_INVALIDARG;
        return elements_[static_cast<std::size_t>(lIndex)].CopyTo(pVal);
    }

private:
    const std::vector<CComPtr<Element>> elements_;
};

// Detach gives up the new object's reference without releasing it, so the caller owns it and must
// release it.
template<class Collection, class Element>
HRESULT MakeRssCollection(std::vector<CComPtr<Element>> elements, Collection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = MakeComObject<CRssCollection<Collection, Element>>(std::move(elements)).Detach();
    return S_OK;
}
