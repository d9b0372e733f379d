#pragma once
// ExportDialog: ExportManage's export dialog as a component (IExportDialog),
// registered by this library when it is loaded.

#include "FolIO/export/IExportDialog.h"
#include "Platform/ComObject.h"

namespace FolIO {

class ExportDialog final : public CComObjectRoot<IExportDialog> {
public:
    HRESULT ShowDialog(IUnknownCollection* plugins, std::int32_t exportType, const std::string& scope,
                       ExportChoice* choice) override;
};

} // namespace FolIO
