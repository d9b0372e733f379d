#pragma once
// ISearchSetting: a saved search of a plug-in (its terms, database, years,
// name and the data a search history shows). A plug-in keeps its setting in
// the import task (IPluginTask::GetSearchSetting / SetSearchSetting, or
// IServiceProvider::QueryService with this interface's id as the service);
// the engine, the main program and the auto-update server read and adjust it
// through this interface.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct ISearchSetting : IUnknown {
    static constexpr IID kIID = GuidLiteral("{EE6D6BFF-0F34-4B7F-9740-FEDCD7AA6A75}");

    // Reads the setting from an XML node / writes it under one.
    virtual HRESULT Load(IUnknown* node) = 0;
    virtual HRESULT Save(IUnknown* node) = 0;
    virtual HRESULT QueryFlag(std::int32_t unused, VARIANT_BOOL* flag) = 0;
    // The history list's columns, separated by ";".
    virtual HRESULT GetColumns(std::string* columns) = 0;
    // A column's value ("检索策略" is the query as the user reads it).
    virtual HRESULT GetColumnValue(const std::string& column, Variant* value) = 0;
    // Named adjustments by the auto-update server: "UpdateID", "BeginUpdate",
    // "EndUpdate", "Policy".
    virtual HRESULT SetValue(const std::string& name, const Variant* value) = 0;
    virtual HRESULT Clone(ISearchSetting** copy) = 0;
    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT put_Name(const std::string& name) = 0;
    virtual HRESULT get_Remark(std::string* remark) = 0;
    virtual HRESULT put_Remark(const std::string& remark) = 0;
};
