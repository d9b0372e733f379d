#pragma once
// One record as an import filter read it, before it reaches a database: the
// import stores it in one transaction with the rest of its file, the
// periodical plug-in shows it without storing it, and the RAL writer
// writes the same shape out again.
//
// Field values are UTF-8 texts under their `Literature` column names, whole
// numbers and OLE dates included (written in the C locale); the importer
// converts them to the column's type. Lists (authors, keywords, subject
// headings, ISSNs) are joined by ";" without blanks, the form the
// statistics and the duplicate search split again. Line breaks inside a
// value are "\r\n".

#include "FolIO/ILIRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

struct ImportField {
    // The column's name as the `Literature` table spells it. It views text
    // that lives as long as the program (a reader's table, FindField's).
    std::string_view column;
    std::string value;
};

// The record's note: the plain text that searches read and, when the note
// was formatted, the formatted text beside it.
struct ImportNote {
    std::string content;
    std::string fmtContent;

    bool Empty() const { return content.empty() && fmtContent.empty(); }
};

struct ImportAttachment {
    // The kind in the low four bits (AdjunctKind) and the flag bits of
    // ILIRecord.h, as an attachment's tag stores them.
    std::int32_t tag = kAdjunctLink;
    std::string title;
    // A path or an address; for an attachment that brings its file along,
    // the plain file name the copy is to get in the attachment folder.
    std::string link;
    std::string describe;
    // The file's bytes when the source carries them (a RAL backup with its
    // full texts); the importer then keeps a copy of its own.
    std::string data;
    bool hasData = false;

    std::int32_t Kind() const { return tag & kAdjunctKindMask; }
};

struct ImportRecord {
    // The literature type: a template GUID text of "Template.xml".
    std::string type;
    // At most one entry per column, in the order the source gave them.
    // `Type` is never among them.
    std::vector<ImportField> fields;
    ImportNote note;
    std::vector<ImportAttachment> attachments;
    // The folders the record goes into, each a chain of folder names below
    // the import's target folder; an empty chain is the target itself. No
    // chain at all means the target itself as well.
    std::vector<std::vector<std::string>> folderPaths;
    // The chains start at the library's root instead (a whole library's
    // file): their first names are the library's top folders, the
    // favourites and the recycle bin among them. An empty chain is still
    // the target.
    bool pathsFromRoot = false;
    // The record's id in its source (a RAL record's `ID`), 0 when it has
    // none.
    std::uint32_t sourceId = 0;
    // The 1-based line of the source on which the record begins.
    std::size_t line = 0;

    // The value of a column, empty when it has none.
    std::string_view Get(std::string_view column) const;
    // The entry of a column, null when it has none.
    ImportField* Find(std::string_view column);
    const ImportField* Find(std::string_view column) const;
    // Replaces the column's value; an empty value removes the column.
    void Set(std::string_view column, std::string value);
};

} // namespace FolIO
