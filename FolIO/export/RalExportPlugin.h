#pragma once
// RalExportPlugin: records as a RAL exchange file (FolIO/import/RalFormat.h)
// with their notes, attachments and, when asked, the attachments' files:
// what the backup upload sends and the RAL import reads back. The records
// keep their ids, and the description parameter (the folders and ids of
// the export) becomes the file's folder list, so that the import puts each
// record into the folders it came from.

#include "FolIO/export/ExportPlugin.h"

namespace FolIO {

class RalExportPlugin final : public ExportPlugin {
public:
    RalExportPlugin();

protected:
    std::string RecordText(ILIRecord* record) override;
    std::int32_t WriteFile(ExportFile& file, ILIRecordCollection* records) override;
    std::string Page(ILIRecordCollection* records) override;

private:
    // `file`, when the stream is an export's file, hears how far it is.
    std::int32_t Write(IStream* stream, ILIRecordCollection* records, ExportFile* file = nullptr);
};

} // namespace FolIO
