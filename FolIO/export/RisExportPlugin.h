#pragma once
// RisExportPlugin: records as RIS text (RisWriter.h), the format other
// reference managers and the RIS filter read.

#include "FolIO/export/ExportPlugin.h"

namespace FolIO {

class RisExportPlugin final : public ExportPlugin {
public:
    RisExportPlugin();

protected:
    std::string RecordText(ILIRecord* record) override;
    std::int32_t WriteFile(ExportFile& file, ILIRecordCollection* records) override;
    std::string Page(ILIRecordCollection* records) override;
};

} // namespace FolIO
