#pragma once
// CitFormatDialogs: the citation manager's windows as a component
// (ICitFormatDialogs), registered by this library when it is loaded.

#include "FolIO/citation/ICitFormatDialogs.h"
#include "Platform/ComObject.h"

namespace FolIO {

class CitFormatDialogs final : public CComObjectRoot<ICitFormatDialogs> {
public:
    HRESULT ChooseFormat(ICitFormats* formats, std::int32_t* chosen) override;
    HRESULT ShowManager(ICitFormats* formats, bool editable, std::vector<bool>* listed) override;
};

} // namespace FolIO
