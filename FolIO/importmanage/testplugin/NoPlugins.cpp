// A plug-in library that has no plug-in to give, built as "NoPlugins.ipm"
// for the import manager's tests: the engine must pass over it.

#include "FolIO/plugin/IPluginCollection.h"

PLUGIN_EXPORT int GetPlugins(IPluginCollection**)
{
    return 1;
}
