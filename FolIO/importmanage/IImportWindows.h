#pragma once
// The import manager's windows. They live in the engine's window library
// (FolIO_ui), which registers this class when it is loaded; the import
// manager and its tasks create it by class id when a window is wanted, so
// the engine itself needs no window code. Without the window library the
// calls that need a window fail with REGDB_E_CLASSNOTREG.

#include "Platform/ComBase.h"
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <string>

struct IUnknownCollection;
struct IIORecordset;

constexpr CLSID CLSID_ImportWindows = GuidLiteral("{40CF3528-A28E-4BF4-82BC-5ECD69397E8A}");

struct IImportWindows : IUnknown {
    static constexpr IID kIID = GuidLiteral("{C632C2C8-EBA5-42A3-9F54-06C14F8ECF29}");

    // Lists the filters and plug-ins (IPlugin elements) until closed.
    virtual HRESULT ShowFilterManager(HWND owner, IUnknownCollection* plugins) = 0;
    // The user picks one record of the set: S_OK with its index, S_FALSE
    // when cancelled.
    virtual HRESULT ChooseRecord(HWND owner, IIORecordset* records, std::int32_t* index) = 0;
    // The user picks the file to import and the filter that reads it
    // (among `filters`, IPlugin elements; GUID_NULL: the engine recognises
    // it): S_OK with both, S_FALSE when cancelled.
    virtual HRESULT ChooseSource(HWND owner, IUnknownCollection* filters, std::string* file, GUID* filter) = 0;
    // Shows the records read (IIORecord elements) and the name of the folder
    // they go to: S_OK when the user imports them, S_FALSE when not.
    virtual HRESULT ConfirmImport(HWND owner, IIORecordset* records, const std::string& folder) = 0;
};
