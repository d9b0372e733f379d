#pragma once
// IORecordset: the engine's IIORecordset, an ordered set of records told
// apart by identity. The engine hands one out with the records a filter
// read or a search found; plug-ins add to it from their own threads.

#include "FolIO/plugin/IIORecordset.h"
#include "Platform/ComObject.h"

#include <mutex>
#include <vector>

namespace FolIO {

class IORecordset final : public CComObjectRoot<IIORecordset> {
public:
    IORecordset() = default;
    explicit IORecordset(std::vector<CComPtr<IIORecord>> records) : records_(std::move(records)) {}

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT get_Item(std::int32_t index, IUnknown** record) override;
    HRESULT Add(IUnknown* record) override;
    HRESULT Remove(const Variant& which) override;
    HRESULT Clear() override;
    HRESULT Append(IIORecordset* other) override;
    HRESULT ForEach(std::int32_t flags) override;

private:
    // The position of the record with that identity; npos when absent.
    std::size_t Find(IUnknown* identity) const;

    mutable std::mutex mutex_;
    std::vector<CComPtr<IIORecord>> records_;
};

// The records of any IIORecordset in order; at most `count` (-1: all).
std::vector<CComPtr<IIORecord>> RecordsOf(IIORecordset* records, std::int32_t count = -1);

} // namespace FolIO
