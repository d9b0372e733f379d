#include "FolIO/citation/CitFormat.h"

namespace FolIO {

HRESULT CitFormat::GetGuid(GUID* id)
{
    if (!id)
        return E_POINTER;
    *id = style_->id;
    return S_OK;
}

HRESULT CitFormat::GetName(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = style_->name;
    return S_OK;
}

HRESULT CitFormat::IsListed(VARIANT_BOOL* listed)
{
    if (!listed)
        return E_POINTER;
    *listed = style_->listed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace FolIO
