#pragma once
// The ids of the export plug-ins. The program finds a plug-in among
// IExportManage::GetFormats by these ids (the record view, the print of the
// literature list, the backup upload), so none of them can change.

#include "Platform/ComBase.h"

#include <string_view>

namespace FolIO {

// The concise and the detailed reference list: their records are rendered
// by the export style sheet.
constexpr GUID kConciseExportId = GuidLiteral("{79472292-0761-4BFA-A7F6-74C676CA0684}");
constexpr GUID kDetailedExportId = GuidLiteral("{CA063721-792D-4719-96A3-10ADBF60C6B1}");
constexpr GUID kRisExportId = GuidLiteral("{7DF1EA44-900B-4031-943E-40E6E23563D2}");
// RAL exchange files: the backup upload looks for this one.
constexpr GUID kRalExportId = GuidLiteral("{3B117AF2-6D68-45FD-A78D-72C14146B99B}");

// The extension of the files a plug-in writes.
constexpr std::string_view ExportFileExtension(const GUID& plugin)
{
    if (plugin == kRisExportId)
        return "ris";
    if (plugin == kRalExportId)
        return "ral";
    return "txt";
}

} // namespace FolIO
