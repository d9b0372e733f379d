#pragma once
// ImportWindows: the import manager's windows as a component
// (IImportWindows), registered by the window library when it is loaded.

#include "FolIO/importmanage/IImportWindows.h"
#include "Platform/ComObject.h"

namespace FolIO {

class ImportWindows final : public CComObjectRoot<IImportWindows> {
public:
    HRESULT ShowFilterManager(HWND owner, IUnknownCollection* plugins) override;
    HRESULT ChooseRecord(HWND owner, IIORecordset* records, std::int32_t* index) override;
    HRESULT ChooseSource(HWND owner, IUnknownCollection* filters, std::string* file, GUID* filter) override;
    HRESULT ConfirmImport(HWND owner, IIORecordset* records, const std::string& folder) override;
};

} // namespace FolIO
