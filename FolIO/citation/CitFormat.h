#pragma once
// CitFormat: one citation format as the program sees it (ICitFormat), over
// the definition the citation manager loaded.

#include "FolIO/ICitManager.h"
#include "FolIO/citation/CitationStyle.h"
#include "Platform/ComObject.h"

#include <memory>

namespace FolIO {

class CitFormat final : public CComObjectRoot<ICitFormat> {
public:
    explicit CitFormat(std::shared_ptr<CitationStyle> style) : style_(std::move(style)) {}

    HRESULT GetGuid(GUID* id) override;
    HRESULT GetName(std::string* name) override;
    HRESULT IsListed(VARIANT_BOOL* listed) override;

    const std::shared_ptr<CitationStyle>& Style() const { return style_; }

private:
    std::shared_ptr<CitationStyle> style_;
};

} // namespace FolIO
