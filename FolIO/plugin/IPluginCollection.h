#pragma once
// What a plug-in library exports: GetPlugins, which hands the engine the
// library's plug-ins in a collection.
//
// The engine loads every ".ipm" library of the plug-in folder
// ("<program folder>/Plugins"), calls GetPlugins once per ImportManage and
// keeps the plug-ins; a library stays loaded for the life of the process,
// so no plug-in object outlives its code. A plug-in library exports:
//
//   PLUGIN_EXPORT int GetPlugins(IPluginCollection** out);
//
// 0 with the collection in *out (which then holds at least one plug-in);
// any other result, with *out untouched, when the library has none to give.

#include "Platform/ComBase.h"

#include <cstdint>

struct IPlugin;

struct IPluginCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{967A98F0-046C-4DD3-9040-C48B609FEEAB}");

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // The plug-in at a 0-based index with a reference of the caller's own;
    // E_POINTER for a null out pointer, E_INVALIDARG outside 0..count-1.
    virtual HRESULT get_Item(std::int32_t index, IPlugin** plugin) = 0;
};

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

using GetPluginsFunction = int (*)(IPluginCollection** out);

// The export's name, looked up in every plug-in library.
constexpr const char* kGetPluginsExport = "GetPlugins";
