#pragma once
// The body of the site's export download: the four fields that name the
// chosen records, read from the export page, and the fixed rest of the
// request, as a form post in the site's code page (GBK).

#include <optional>
#include <string>
#include <string_view>

namespace Perioscan {

struct ExportFields {
    std::string no;
    std::string wxid;
    std::string classes;
    std::string flag;
};

// "No=…&WXID=…&Class=…&Flag=…" and the fixed rest, in GBK. Each value loses
// the commas at either end and has each remaining one written "%2C", as the
// site expects; it is sent only as data: every other byte other than letters, digits
// and "-_.~" is percent-encoded, so a "&" or "=" in a page's value cannot
// add or change a field. Nothing when a value has a character GBK lacks.
std::optional<std::string> BuildExportBody(const ExportFields& fields);

} // namespace Perioscan
