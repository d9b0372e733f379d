#pragma once
// Class labels of a database: the label objects (IClassLabel) and the
// operations on `ClassLabel` and `ClassLabelNexus` that IUserTable offers.
// A label's key is its CLID.

#include "FolIO/IClassLabel.h"
#include "FolIO/ICollections.h"
#include "Platform/ComObject.h"

#include <string>

class CUserTable;

class CClassLabel final : public CComObjectRoot<IClassLabel> {
public:
    CClassLabel(std::int32_t id, std::string title) : id_(id), title_(std::move(title)) {}

    HRESULT GetTitle(std::string* title) override;
    HRESULT GetID(std::int32_t* id) override;
    HRESULT GetKey(std::int32_t* key) override;

private:
    std::int32_t id_;
    std::string title_;
};

class ClassLabels {
public:
    explicit ClassLabels(CUserTable* database) : database_(database) {}

    CComPtr<CClassLabel> Add(const std::string& title, std::int32_t position) const;
    // Ascending LabelIndex (labels of one index by CLID).
    CComPtr<IUnknownCollection> All() const;
    // Takes the label off every record and deletes it; false when there was
    // no such label.
    bool Delete(std::int32_t key) const;
    bool Has(std::int32_t clid, std::int32_t liid) const;
    // The LIIDs of the records that carry the label, comma-joined.
    std::string Usage(std::int32_t clid) const;
    std::int32_t RecordCount(std::int32_t clid) const;
    void Rename(const std::string& newTitle, const std::string& oldTitle) const;
    // False when there was no such label.
    bool RenameById(std::int32_t clid, const std::string& newTitle) const;
    std::string TextOf(std::int32_t liid, const std::string& separator) const;

private:
    CUserTable* database_;
};
