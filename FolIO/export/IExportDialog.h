#pragma once
// The export dialog of ExportManage. It lives in the engine's window library
// (FolIO_ui), which registers this class when it is loaded; ExportManage
// creates it by class id when an export starts, so the engine itself needs
// no window code. Without the window library an export fails with
// REGDB_E_CLASSNOTREG.

#include "Platform/ComBase.h"

#include <cstdint>
#include <string>

struct IUnknownCollection;

constexpr CLSID CLSID_ExportDialog = GuidLiteral("{905198C6-9C9D-4B76-8CDC-C9D6D8B99E26}");

// What the user chose: the export plug-in, the file, and whether the files
// of the records' attachments go along (RAL only).
struct ExportChoice {
    GUID plugin = GUID_NULL;
    std::string path;
    bool withFiles = false;
};

struct IExportDialog : IUnknown {
    static constexpr IID kIID = GuidLiteral("{0AFFE80D-81FE-4024-9EEC-72B8100B021B}");

    // Lets the user choose among `plugins` (IExportPlugin elements);
    // `exportType` (an ExportType) names the records in the title, `scope`
    // (may be empty) says in the dialog which records and how many go. S_OK
    // with the choice, S_FALSE when the user cancelled.
    virtual HRESULT ShowDialog(IUnknownCollection* plugins, std::int32_t exportType, const std::string& scope,
                               ExportChoice* choice) = 0;
};
