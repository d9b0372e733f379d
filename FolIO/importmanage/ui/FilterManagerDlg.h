#pragma once
// The filter manager: every import filter and search plug-in the import
// manager knows, with its kind and id, until the user closes it.

#include "Platform/ComBase.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

namespace FolIO {

struct PluginEntry {
    std::string name;
    // "导入过滤器" or "检索插件".
    std::string kind;
    GUID id;
};

class FilterManagerDlg final : public wxDialog {
public:
    FilterManagerDlg(wxWindow* parent, const std::vector<PluginEntry>& plugins);
};

} // namespace FolIO
