#include "Folivex/shell/frame/HandedFileImport.h"

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/folders/ImportRun.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MessageWindow.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"

void CHandedFileImport::ImportHandedFile(const std::string& fileName, std::string_view filterId) {
  CComPtr<IPluginTask> task;
  const bool ready = CatchAtSite(CATCH_SITE(owner_), [&] {
    CSysManager* manager = GetSysManager();
    CComPtr<IUserTable> database = manager->GetDatabase();
    if (!database || !manager->m_pImportManage) return false;

    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser));
    ThrowIfFailed(chooser->SetDatabase(database));
    // A RAL file's records name their folders: into the root, a whole
    // library's file gives them back to the library's own folders.
    if (SameGuidText(filterId, FolIO::kRalFilterId)) ThrowIfFailed(chooser->SetOptions(kChooserAllowRoot));
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(owner_)) != S_OK) return false;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(chooser->GetSelectedFolder(&folder));
    if (!folder) return false;

    ThrowIfFailed(manager->m_pImportManage->CreateTask(Variant(std::string(filterId)), database, &task));
    if (!task) ThrowIfFailed(E_POINTER, "no import task");
    ThrowIfFailed(task->SetMode(kTaskModeImport));
    ThrowIfFailed(task->SetTargetFolder(folder));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kSourceType), Variant(std::int32_t{kSourceFile})));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kFileName), Variant(fileName)));
    return true;
  }, false);
  if (!ready) return;
  // The import command's own road: the running count with 取消, then the
  // answer, a cut file's account included.
  RunAndTellImport(task.Get(), owner_, owner_);
}

void CHandedFileImport::RefuseHandedFile(const std::string& message) {
  ShowMessageBox("", message, "", owner_, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
}
