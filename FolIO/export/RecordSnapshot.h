#pragma once
// A stored record copied into the exchange shape that the import filters
// read (ImportRecord): what the exports write and the citation formats
// render. Every stored column with a value is taken (all but LIID, which
// becomes the record's source id, and Type, its literature type), numbers
// and OLE dates as C-locale text, and the note with its formatted text.

#include "FolIO/import/ImportRecord.h"

#include <string>
#include <vector>

struct ILIRecord;

namespace FolIO {

struct SnapshotOptions {
    // The record's attachments: tag, title, link and description.
    bool attachments = false;
    // With `attachments`: the bytes of the files that full texts, related
    // files and pictures keep in the database's attachment folder, the link
    // then being the file's plain name. A file elsewhere is never read: its
    // link goes as it stands.
    bool files = false;
};

// A failing record call throws CComError. A file that cannot be read goes
// with its plain name and without bytes, and its path is named in
// `unreadableFiles` (may be null).
ImportRecord SnapshotRecord(ILIRecord* record, const SnapshotOptions& options = {},
                            std::vector<std::string>* unreadableFiles = nullptr);

} // namespace FolIO
