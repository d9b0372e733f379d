#include "FolIO/citation/CitFormats.h"

namespace FolIO {

HRESULT CitFormats::get_Count(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    *count = static_cast<std::int32_t>(items_.size());
    return S_OK;
}

HRESULT CitFormats::get_Item(std::int32_t index, ICitFormat** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return E_INVALIDARG;
    return items_[static_cast<std::size_t>(index)].CopyTo(item);
}

} // namespace FolIO
