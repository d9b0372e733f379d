#pragma once
// PluginLoader: the search plug-ins of the ".ipm" libraries in the plug-in
// folder.
//
// Only the program's own plug-in folder is searched, never a path that a
// caller or a file names, so only installed libraries run. Each library is
// opened once per process and never closed (its plug-ins, and the class
// objects it registered while loading, must not outlive its code); each
// loader call asks every library for plug-ins anew through GetPlugins.
// A library that cannot be loaded, lacks GetPlugins, gives none, or gives a
// plug-in without a readable id is written to the trace log and left out;
// the other libraries load as usual.

#include "FolIO/plugin/IPlugin.h"
#include "Platform/ComPtr.h"

#include <filesystem>
#include <set>
#include <vector>

namespace FolIO {

class PluginLoader {
public:
    // "<program folder>/Plugins".
    static std::filesystem::path PluginFolder(const std::filesystem::path& programFolder);

    // The plug-ins of every library in `folder`, libraries in name order.
    // A plug-in whose id is among `taken` (the engine's filters) or was
    // given by an earlier plug-in is left out. Each plug-in is told its
    // library's folder (IPlugin::SetPath).
    static std::vector<CComPtr<IPlugin>> Load(const std::filesystem::path& folder, std::set<GUID> taken);
};

} // namespace FolIO
