#pragma once
// IServiceProvider: an object that hands out an object it keeps, asked for
// by a service id. The import task answers the search-setting service
// (ISearchSetting's id as both service and interface id) with its setting.

#include "Platform/ComBase.h"

struct IServiceProvider : IUnknown {
    static constexpr IID kIID = GuidLiteral("{6D5140C1-7436-11CE-8034-00AA006009FA}");

    // E_NOINTERFACE (and null) for a service the object does not keep.
    virtual HRESULT QueryService(const GUID& service, const IID& iid, void** object) = 0;
};
