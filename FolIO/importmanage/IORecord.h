#pragma once
// IORecord: the engine's IIORecord, one record a filter read (an
// ImportRecord) shown as the list of named fields the plug-ins read and
// write. ReadIORecord goes the other way for any IIORecord, a plug-in's own
// included, so that every record set can be imported.

#include "FolIO/import/ImportRecord.h"
#include "FolIO/plugin/IIORecordset.h"
#include "Platform/ComObject.h"

#include <mutex>

namespace FolIO {

class IORecord final : public CComObjectRoot<IIORecord> {
public:
    explicit IORecord(ImportRecord record = {}) : record_(std::move(record)) {}

    // A copy of the record as it stands.
    ImportRecord Record() const;

    HRESULT GetFieldCount(std::int32_t* count) override;
    HRESULT GetFieldName(std::int32_t index, std::string* name) override;
    HRESULT GetFieldValue(std::int32_t index, Variant* value) override;
    HRESULT GetField(const std::string& name, Variant* value) override;
    HRESULT PutField(const std::string& name, const Variant& value) override;
    HRESULT AddField(const std::string& name, const Variant& value) override;
    HRESULT Trim() override;
    HRESULT FillDefaultType() override;
    HRESULT ClearFormatted() override;

private:
    // A plug-in's download thread fills records while the host reads them.
    mutable std::mutex mutex_;
    ImportRecord record_;
};

// The record behind any IIORecord. Fields the import does not take (the
// record's id and the engine's bookkeeping columns) are passed over; a name
// that is no field, or a value that is no text, number or date, throws
// CComError E_INVALIDARG naming it.
ImportRecord ReadIORecord(IIORecord* record);

} // namespace FolIO
