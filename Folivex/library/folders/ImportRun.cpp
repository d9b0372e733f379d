#include "Folivex/library/folders/ImportRun.h"

#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Folivex/core/RecordsUpdated.h"
#include "Folivex/library/folders/ImportReport.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBoxRunner.h"
#include "Platform/ComError.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"

ImportRun RunImportTask(IPluginTask* task, wxWindow* owner, wxWindow* waitOwner) {
  ImportRun run;
  // The engine leaves its account of a partly lost import as the call's
  // error info: one from an earlier call must not pass for it.
  TakeErrorInfo();
  run.ran = task->RunWithWindowWith(kAllRecords, Platform::MessageWindow::FromWindow(owner), 0,
                                    ImportWaitBox(waitOwner));
  if (FAILED(run.ran) && run.ran != E_ABORT) {
    run.engineText = TakeErrorInfo().value_or(ErrorInfo{}).description;
    // Logged as every caught failure is; the user reads the engine's reason
    // in the import's own box.
    ReportCaughtFailure(CATCH_SITE_LOG_ONLY(), FormatComErrorText(CComError(run.ran, run.engineText)),
                        kComErrorClause);
  } else if (run.ran == S_FALSE) {
    run.engineText = TakeErrorInfo().value_or(ErrorInfo{}).description;
  }
  if (SUCCEEDED(run.ran)) task->GetImportedCount(&run.imported);
  return run;
}

void TellImport(const ImportRun& run, wxWindow* owner) {
  if (const std::optional<ImportReport> report = DescribeImport(run.ran, run.imported, run.engineText))
    ShowMessageBox({}, report->text, {}, owner, kImportReportCaption,
                   MB_OK | (report->warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

void RunAndTellImport(IPluginTask* task, wxWindow* owner, wxWindow* waitOwner) {
  const ImportRun run = RunImportTask(task, owner, waitOwner);
  CatchAtSite(CATCH_SITE(owner), [&] { NotifyRecordsImported(task); });
  TellImport(run, owner);
}
