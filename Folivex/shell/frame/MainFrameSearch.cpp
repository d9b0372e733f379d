// The main frame's commands that drive the data engine: imports through
// import filters, online searches through search plug-ins, the MeSH and
// journal search components, and the undo of the last library operation.
#include "Folivex/shell/frame/MainFrame.h"

#include "FolIO/IImportManage.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/core/ReloadFactor.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/folders/ImportRun.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/shell/frame/FrameCommandRules.h"
#include "Folivex/shell/frame/SearchComponents.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

namespace {

// The search tree's nodes of the English and the Chinese online searches.
constexpr int kEnglishSearchNode = 3;
constexpr int kChineseSearchNode = 4;
constexpr std::int32_t kMeshTerm = 1;
constexpr std::int32_t kJournal = 2;

// A task of the import manager for the filter or plug-in id on the current
// database, in import mode.
CComPtr<IPluginTask> CreateImportTask(const Variant& id) {
  CSysManager* manager = GetSysManager();
  CComPtr<IUserTable> database = manager ? manager->GetDatabase() : nullptr;
  if (!database || !manager->m_pImportManage) ThrowIfFailed(E_POINTER);
  CComPtr<IPluginTask> task;
  ThrowIfFailed(manager->m_pImportManage->CreateTask(id, database, &task));
  ThrowIfFailed(task->SetMode(kTaskModeImport));
  return task;
}

// Hands the component's chosen terms to the search object one by one.
void HandOverTerms(ISearchComponent& component, ISearchTermTarget& target, std::int32_t kind, bool all) {
  std::int32_t pending = 0;
  while (SUCCEEDED(component.GetPendingCount(&pending)) && pending > 0) {
    std::string text;
    ThrowIfFailed(component.TakeNext(0, &text));
    ThrowIfFailed(target.AddItem(text, kind));
    if (!all) break;
  }
}

}  // namespace

void CMainFrame::OnSpecialImport(const Variant& filterId) {
  CComPtr<IPluginTask> task;
  const bool ready = CatchAtSite(CATCH_SITE(this), [&] {
    task = CreateImportTask(filterId);
    const auto* node = reinterpret_cast<const FolderNodeData*>(
        SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_GET_SELECTED_NODE));
    if (node && node->folder) ThrowIfFailed(task->SetTargetFolder(node->folder));
    return true;
  }, false);
  if (!ready) return;
  // The engine's import dialog takes over, then the file is read and stored
  // behind the wait box; the user is told what went in and what did not,
  // as the import command tells it. A cancel tells nothing.
  RunAndTellImport(task.Get(), this, this);
}

void CMainFrame::OnSetImportFilter() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CSysManager* manager = GetSysManager();
    if (!manager || !manager->m_pImportManage) ThrowIfFailed(E_POINTER);
    ThrowIfFailed(manager->m_pImportManage->ShowFilterManager(Platform::MessageWindow::FromWindow(this)));
  });
}

void CMainFrame::InternetSearch(const Variant& pluginId) {
  CatchAtSite(CATCH_SITE(this), [&] {
    std::int32_t selected = 0;
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_GET_SELECTED_FOLDER_ID,
                reinterpret_cast<WPARAM>(&selected));
    CComPtr<ISharedSettings> settings;
    std::optional<Variant> importPath;
    if (SUCCEEDED(CreateInstance(CLSID_SharedSettings, &settings)) && settings) {
      Variant value;
      importPath = SUCCEEDED(settings->GetValue("_ImportPath_", &value)) ? value : Variant();
    }
    const std::int32_t folderId =
        FrameCommandRules::SearchTargetFolder(selected, importPath ? &*importPath : nullptr);

    CComPtr<IPluginTask> task = CreateImportTask(pluginId);
    // Without a target the plug-in asks for one itself.
    try {
      CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
      VARIANT_BOOL special = VARIANT_TRUE;
      ThrowIfFailed(database->IsSpecialFolder(folderId, &special));
      CComPtr<ILIFolder> folder;
      if (special == VARIANT_FALSE && SUCCEEDED(database->GetFolder(folderId, &folder)) && folder)
        ThrowIfFailed(task->SetTargetFolder(folder));
    } catch (const CComError&) {
    }
    const HRESULT ran = task->RunWithWindow(kAllRecords, Platform::MessageWindow::FromWindow(this), 0);
    NotifyRecordsImported(task.Get());
    ThrowIfFailed(ran);
  });
}

void CMainFrame::OnMeshSearch() {
  // The component's failures are its own to show.
  try {
    CComPtr<IMeshSearch> mesh;
    ThrowIfFailed(CreateInstance(SearchComponentClasses::MeshSearch, &mesh));
    if (!mesh) ThrowIfFailed(E_POINTER);
    ThrowIfFailed(mesh->Initialize(Platform::MessageWindow::FromWindow(this), GetSysManager()->m_pSysTable));
    ThrowIfFailed(mesh->ShowDialog(-1, 0));
    std::int32_t pending = 0;
    ThrowIfFailed(mesh->GetPendingCount(&pending));
    if (pending == 0) return;
    CComPtr<ISearchTermTarget> target = OpenSearchPage(kEnglishSearchNode, 0);
    if (!target) return;
    ThrowIfFailed(mesh->SetTarget(target));
    ThrowIfFailed(target->SetMeshSearch(mesh));
    HandOverTerms(*mesh, *target, kMeshTerm, true);
    mesh->SetTarget(nullptr);
  } catch (const CComError&) {
  }
}

void CMainFrame::OnSearchPubmedMagazine() {
  // Kept for as long as the component may call it.
  CReloadFactor reload;
  CatchAtSite(CATCH_SITE(this), [&] {
    CComPtr<IJournalSearch> journal;
    ThrowIfFailed(CreateInstance(SearchComponentClasses::JournalSearch, &journal));
    if (!journal) ThrowIfFailed(E_POINTER);
    ThrowIfFailed(journal->Initialize(Platform::MessageWindow::FromWindow(this), GetSysManager()->m_pSysTable));
    ThrowIfFailed(journal->SetReloadCallback(&reload));
    ThrowIfFailed(journal->ShowDialog(-1, 0));
    std::int32_t kind = 0;
    ThrowIfFailed(journal->GetKind(&kind));
    if (kind != 1 && kind != 2) return;
    std::int32_t pending = 0;
    ThrowIfFailed(journal->GetPendingCount(&pending));
    if (pending == 0) return;
    CComPtr<ISearchTermTarget> target =
        OpenSearchPage(kind == 1 ? kEnglishSearchNode : kChineseSearchNode, kind == 1 ? 0 : 1);
    if (!target) return;
    ThrowIfFailed(journal->SetTarget(target));
    target->SetJournalSearch(journal);
    HandOverTerms(*journal, *target, kJournal, false);
    journal->SetTarget(nullptr);
  });
}

void CMainFrame::OnUndo() {
  CWaitBox wait(this, true, 1000);
  wait.SetText("正在撤消先前的操作，请稍候……");
  CatchAtSite(CATCH_SITE(this), [&] {
    if (undo_.IsRecordKind() && !undo_.ids.empty()) {
      CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
      if (!database) ThrowIfFailed(E_POINTER);
      const UndoRecord record = undo_;
      wait.Run([&] { ThrowIfFailed(ReplayRecordUndo(*database, record)); });
      undo_.ids.clear();
      wait.Hide();
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RELOAD_LIST, 1, 0);
    } else if (undo_.IsFolderKind() && undo_.folder) {
      // The tree's windows change: this runs here, not on the wait's worker.
      ReplayFolderUndo(undo_);
      undo_.folder = nullptr;
    }
  });
  wait.Close();
}
