// The engine's windows join the class registry when this library is loaded:
// the folder chooser and the search history's list for the program, the
// citation and export dialogs for the engine's managers, which create them
// by class id.

#include "FolIO/ui/CitFormatDialogs.h"
#include "FolIO/ui/ExportDialog.h"
#include "FolIO/ui/FolderChooser.h"
#include "FolIO/ui/SearchHistoryDlg.h"
#include "Platform/ClassRegistry.h"

namespace {

const bool kUiClassesRegistered = [] {
    auto& registry = CClassRegistry::Instance();
    registry.RegisterCreatableClass<FolIO::FolderChooser>(CLSID_FolderChooser, {"FolIO.FolderChooser"});
    registry.RegisterCreatableClass<FolIO::CitFormatDialogs>(CLSID_CitFormatDialogs);
    registry.RegisterCreatableClass<FolIO::ExportDialog>(CLSID_ExportDialog);
    registry.RegisterCreatableClass<FolIO::SearchHistoryWindow>(CLSID_SearchHistoryWindow);
    return true;
}();

} // namespace
