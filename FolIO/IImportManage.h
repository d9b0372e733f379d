#pragma once
// ImportManage: imports through import filters and the search plug-ins.

#include "Platform/ComBase.h"

#include <string>

struct ITemplates;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_ImportManage = GuidLiteral("{66EE300F-432E-4AC4-8540-550FA30E7FCB}");

struct IImportManage : IUnknown {
    static constexpr IID kIID = GuidLiteral("{E8779F6C-B822-4A89-BA40-A875A78EC8D6}");

    // The folder below which the filters and plug-ins are found.
    virtual HRESULT SetProgramFolder(const std::string& programFolder) = 0;
    // The literature types that imported records are given.
    virtual HRESULT SetTemplates(ITemplates* templates) = 0;
};
