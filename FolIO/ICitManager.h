#pragma once
// CitManager: the citation formats.

#include "Platform/ComBase.h"

#include <string>

struct ITemplates;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_CitManager = GuidLiteral("{BF0E88DF-FAEF-47E9-AF40-DC081F23EF96}");

struct ICitManager : IUnknown {
    static constexpr IID kIID = GuidLiteral("{75680D72-00FD-44F6-9140-B8D20EB8F861}");

    // Loads the list of citation formats kept below the program folder. S_OK
    // when the list loaded; any other success code means it did not.
    virtual HRESULT LoadFormats(const std::string& programFolder, ITemplates* templates) = 0;
};
