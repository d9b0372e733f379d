#include "Folivex/shell/frame/HandedFileImport.h"

#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MessageWindow.h"
#include "Platform/Variant.h"
#include "SRC/CatchSite.h"

void CHandedFileImport::ImportHandedFile(const std::string& fileName, std::string_view filterId) {
  CatchAtSite(CATCH_SITE(owner_), [&] {
    CSysManager* manager = GetSysManager();
    CComPtr<IUserTable> database = manager->GetDatabase();
    if (!database || !manager->m_pImportManage) return;

    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser));
    ThrowIfFailed(chooser->SetDatabase(database));
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(owner_)) != S_OK) return;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(chooser->GetSelectedFolder(&folder));
    if (!folder) return;

    CComPtr<IPluginTask> task;
    ThrowIfFailed(manager->m_pImportManage->CreateTask(Variant(std::string(filterId)), database, &task));
    ThrowIfFailed(task->SetMode(kTaskModeImport));
    ThrowIfFailed(task->SetTargetFolder(folder));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kSourceType), Variant(std::int32_t{kSourceFile})));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kFileName), Variant(fileName)));
    // S_FALSE: the good records are in, the rest is reported as the last
    // error text, which the error below would not show.
    ThrowIfFailed(task->Run(kAllRecords));
    NotifyRecordsImported(task.Get());
  });
}

void CHandedFileImport::RefuseHandedFile(const std::string& message) {
  ShowMessageBox("", message, "", owner_, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
}
