#pragma once
// CitFormats: a fixed list of citation formats (ICitFormats), as the
// citation manager hands its formats out.

#include "FolIO/ICitManager.h"
#include "Platform/ComObject.h"

#include <vector>

namespace FolIO {

class CitFormats final : public CComObjectRoot<ICitFormats> {
public:
    explicit CitFormats(std::vector<CComPtr<ICitFormat>> items) : items_(std::move(items)) {}

    HRESULT get_Count(std::int32_t* count) override;
    HRESULT get_Item(std::int32_t index, ICitFormat** item) override;

private:
    std::vector<CComPtr<ICitFormat>> items_;
};

} // namespace FolIO
