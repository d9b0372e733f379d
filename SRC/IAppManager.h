#pragma once
// The small application interface that the main program's automation object
// and the auto-update server both offer: who the program is and a way to
// ask it to end. The main frame's close asks the auto-update server to quit
// through it.

#include "Platform/ComBase.h"

#include <cstdint>
#include <string>

struct IAppManager : IUnknown {
    static constexpr IID kIID = GuidLiteral("{9E0B1BCB-A2C8-423C-A740-6623E0F3AD0B}");

    virtual HRESULT GetProcessId(std::int32_t* id) = 0;
    // The main window's handle as a number; 0 when there is none.
    virtual HRESULT GetMainWnd(std::int32_t* window) = 0;
    // The full path of the program file.
    virtual HRESULT GetAppPath(std::string* path) = 0;
    virtual HRESULT GetAppName(std::string* name) = 0;
    // Ends the program's message loop; the number and the reason are not
    // used.
    virtual HRESULT Quit(std::int32_t code, const std::string& reason) = 0;
};
