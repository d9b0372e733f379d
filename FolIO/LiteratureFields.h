#pragma once
// The fields of a literature record as the engine stores them: the field
// ids by which the program addresses a record (the same numbering as the
// program's literature field table) and the `Literature` columns behind
// them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace FolIO {

enum class FieldStorage {
    Integer, // whole number column
    Date,    // OLE date in a datetime column, handed out as VT_DATE
    Text,
    Note,        // field 11: the text of the record's note
    Attachments, // fields 80 to 83: the attachments of one kind
    Folders,     // field 84: the folders that hold the record
};

struct LiteratureField {
    std::int32_t id;
    std::string_view column; // the `Literature` column, or the field's name
    FieldStorage storage;
};

constexpr std::int32_t kFieldLiid = 0;
constexpr std::int32_t kFieldReadStatus = 1;
constexpr std::int32_t kFieldModifyTime = 2;
constexpr std::int32_t kFieldCreateTime = 3;
constexpr std::int32_t kFieldReadTime = 4;
constexpr std::int32_t kFieldType = 6;
constexpr std::int32_t kFieldTitle = 7;
constexpr std::int32_t kFieldNote = 11;
constexpr std::int32_t kFieldFirstAttachments = 80;
constexpr std::int32_t kFieldFolders = 84;

// The field of an id; nullopt for an id that is no field (53 is `Fund`,
// 79 and ids above 84 are none; the computed 179 and 180 are not stored).
std::optional<LiteratureField> FindField(std::int32_t id);
// The field of a column name, ignoring ASCII letter case; "Email" names
// the column `EMail`.
std::optional<LiteratureField> FindField(std::string_view name);

// The formatted companion of a field (Title 7 has FmtTitle 59, ...); 0 for
// a field without one.
std::int32_t FormattedCompanion(std::int32_t id);

// Every stored column in table order, for reading a whole row.
const LiteratureField* StoredColumns(std::size_t* count);

} // namespace FolIO
