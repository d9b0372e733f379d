/*
 * Takes the library's main connection, has the worker open a second one from it, and hands that to
 * the caller's work wrapped in an AnalyzeCounter.
 */
#include "Folivex/tools/statistics/AnalyzeWorker.h"

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/ui/WaitBox.h"

void RunAnalyzeQuery(wxWindow* owner, const std::function<void(const Analyze::AnalyzeCounter&)>& work) {
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  // Thrown before the wait box is built, so without a library no box appears.
  if (!database) throw CComError(E_POINTER, "No database is open");
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  const SqlConnection main(connection.Get());
  CWaitBox wait(owner, true, 500);
  wait.SetText("正在分析文献，请稍候……");
  wait.Run([&] {
    // The worker's connection belongs to the thread that opens it.
    CComPtr<ISqlDatabase> worker;
    ThrowIfFailed(main->OpenWorkerConnection(&worker), ISqlDatabase::kIID);
    work(Analyze::AnalyzeCounter(SqlConnection(worker)));
  });
  wait.Close();
}
