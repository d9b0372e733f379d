#pragma once
// ImportText: a text the site gave (an exported result page, the detail
// table of a record page) turned into records by one of the engine's import
// filters, without storing them.

#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ComPtr.h"

#include <string>
#include <string_view>

namespace Perioscan {

// A fresh task of the search task's import manager for `filterId` on the
// search task's database reads `content`. E_FAIL when no task could be
// made; the filter's failure to read the text when it has one.
HRESULT ImportText(IPluginTask* task, std::string_view filterId, const std::string& content,
                   CComPtr<IIORecordset>& records);

} // namespace Perioscan
