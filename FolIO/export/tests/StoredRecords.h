#pragma once
// Records stored in a test database from the exchange shape, for the
// export and citation tests: fields by column name, the note, and
// attachments (a link as it stands, a file kept by the engine when its
// bytes are given).

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/import/ImportRecord.h"

#include <cstdint>
#include <filesystem>

namespace FolIO::Test {

// Saves the record in `folder` and gives its LIID. Attachment bytes are
// written into `scratch` first and handed to the engine from there.
std::int32_t StoreRecord(ILIFolder* folder, const ImportRecord& record, const std::filesystem::path& scratch);

// Files a stored record into one more folder.
void LinkRecord(ILIRecord* record, ILIFolder* folder);

} // namespace FolIO::Test
