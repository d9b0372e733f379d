/*
 * Has one of the engine's import filters read a text by setting up a second task for it and asking
 * that task for its records.
 */
#include "Perioscan/ImportText.h"

#include "FolIO/IImportManage.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/TaskValues.h"

namespace Perioscan {

HRESULT ImportText(IPluginTask* task, std::string_view filterId, const std::string& content,
                   CComPtr<IIORecordset>& records)
{
    // Cleared first, so an early return leaves no records of a previous call.
    records = nullptr;
    if (!task)
        return E_POINTER;
    CComPtr<IUserTable> database;
    task->GetDatabase(&database);
    CComPtr<IImportManage> manage;
    task->GetImportManage(&manage);
    if (!manage)
        return E_FAIL;
    CComPtr<IPluginTask> reading;
    if (FAILED(manage->CreateTask(Variant(std::string(filterId)), database.Get(), &reading)) || !reading)
        return E_FAIL;
    // Source type and text go in before the records are asked for.
    reading->PutValue(std::string(TaskValue::kSourceType), Variant::Integer(VT_INT, kSourceText));
    reading->PutValue(std::string(TaskValue::kContent), Variant(content));
    return reading->GetResultRecords(kAllRecords, &records);
}

} // namespace Perioscan
