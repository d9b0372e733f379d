#pragma once
// ExportManage: exports of records, formatted by the citation formats.

#include "Platform/ComBase.h"

#include <string>

struct ICitManager;
struct ITemplates;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_ExportManage = GuidLiteral("{79C6081D-EF22-4AFA-9C40-31B414D7D7F7}");

struct IExportManage : IUnknown {
    static constexpr IID kIID = GuidLiteral("{EB966FC4-54AD-4098-9C40-EC0FD480052D}");

    virtual HRESULT SetProgramFolder(const std::string& programFolder) = 0;
    virtual HRESULT SetTemplates(ITemplates* templates) = 0;
    virtual HRESULT SetCitManager(ICitManager* citManager) = 0;
};
