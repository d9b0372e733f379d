#pragma once
// The hand-over of a search plug-in's selection (IImportPlugin::
// GetSelectedRecordset): the task's "SelectedRecordset" is taken and an
// empty object value put in its place at once, so a selection is handed
// over only once. Header only: plug-in libraries built apart from the
// engine use it too.

#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"

#include <string>

// `*records` gets the selection's IIORecordset when the value was an
// object, a new empty set from `makeEmpty` when it was a null object, and
// null for any other value. E_POINTER for a null task or out pointer; what
// `*records` held before is released.
template<class MakeEmpty>
HRESULT TakeSelectedRecordset(IPluginTask* task, IIORecordset** records, MakeEmpty makeEmpty)
{
    if (!records)
        return E_POINTER;
    if (*records) {
        (*records)->Release();
        *records = nullptr;
    }
    if (!task)
        return E_POINTER;
    const std::string name(TaskValue::kSelectedRecordset);
    Variant value;
    task->GetValue(name, &value);
    task->PutValue(name, Variant(CComPtr<IUnknown>()));
    if (value.Type() != VT_UNKNOWN)
        return S_OK;
    if (!value.ObjectValue()) {
        *records = makeEmpty();
        return S_OK;
    }
    value.ObjectValue()->QueryInterface(records);
    return S_OK;
}
