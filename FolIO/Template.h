#pragma once
// One literature type of a template collection.

#include "FolIO/ITemplates.h"
#include "FolIO/TemplateField.h"
#include "Platform/ComObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FolIO {

struct TemplateList;

// What a type holds, apart from the objects that hand it out: what a file
// gives, what a copy takes over and what a save writes.
struct TemplateContent {
    struct Field {
        std::string name;
        std::string caption;
        bool show = false;
    };
    GUID guid;
    std::string name;
    bool builtIn = false;
    std::vector<Field> fields;
};

class Template final : public CComObjectRoot<ITemplate> {
public:
    Template(const TemplateContent& content, std::weak_ptr<TemplateList> owner);

    HRESULT GetFieldCount(std::int32_t* count) override;
    HRESULT GetField(const Variant& key, ITemplateField** field) override;
    HRESULT GetName(std::string* name) override;
    HRESULT SetName(const std::string& name) override;
    HRESULT GetGuid(GUID* guid) override;
    HRESULT Delete() override;
    HRESULT AddField(const std::string& name, const std::string& caption, ITemplateField** field) override;
    HRESULT RemoveAllFields() override;
    HRESULT IsBuiltIn(VARIANT_BOOL* builtIn) override;

    // The GUID never changes, so it is read without the lock.
    const GUID& Guid() const { return guid_; }
    TemplateContent Content() const;
    // Takes over a reloaded file's content for the same GUID; fields held by
    // callers are replaced, not changed.
    void Assign(const TemplateContent& content);
    // The type is no longer in its collection.
    void Detach();

private:
    const GUID guid_;
    // The types dialog changes a type on the user-interface thread while
    // worker threads walk its fields for their record views.
    mutable std::mutex lock_;
    std::string name_;
    bool builtIn_;
    std::vector<CComPtr<TemplateField>> fields_;
    std::weak_ptr<TemplateList> owner_;
};

} // namespace FolIO
