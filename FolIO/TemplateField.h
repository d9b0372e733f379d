#pragma once
// One field of a literature type: the column it shows, its caption in that
// type and whether the type shows it.

#include "FolIO/ITemplates.h"
#include "Platform/ComObject.h"

#include <mutex>
#include <string>

namespace FolIO {

class TemplateField final : public CComObjectRoot<ITemplateField> {
public:
    TemplateField(std::string name, std::string caption, bool show);

    HRESULT GetName(std::string* name) override;
    HRESULT GetCaption(std::string* caption) override;
    HRESULT SetCaption(const std::string& caption) override;
    HRESULT GetShow(VARIANT_BOOL* show) override;
    HRESULT SetShow(VARIANT_BOOL show) override;

    // The column name is fixed at creation, so it is read without the lock.
    const std::string& Name() const { return name_; }
    std::string Caption() const;
    bool Show() const;

private:
    const std::string name_;
    // The types dialog edits captions on the user-interface thread while
    // worker threads read them for their record views.
    mutable std::mutex lock_;
    std::string caption_;
    bool show_;
};

} // namespace FolIO
