#pragma once
// RecordInserter: stores import records into one database, inside the
// transaction its caller holds (DatabaseImport).
//
// A record becomes a row of `Literature` (the literature type checked
// against the templates, numbers and dates read in the C locale, creation
// and change time now unless the record brings its own), its note, its
// attachments and its place in the target folder or in folders below it
// that its folder paths name (made when missing). The rows go in through
// the SQL layer's kept statements: one insert text for each set of columns
// that records fill (a column a record leaves empty costs SQLite as much
// as a filled one), folder links collected and written many to a
// statement, because an import of tens of thousands of records spends its
// time there.
//
// An attachment is copied into the attachment folder only from bytes the
// source brings, or from the imported file itself (a dropped document is its
// record's full text); any other path a source names stays a link, so that
// a downloaded file cannot make the engine copy another local file into the
// database's folder. A file attachment whose path names no file on this
// computer (a relative path, a "file:" address, an absolute path with
// nothing there) is stored as a plain link and told: as a full text it would
// have nothing behind it.
//
// Problems that cost part of a record (a number that is no number, an
// attachment that cannot be kept) are reported as issues with the record's
// line; the rest of the record is stored.

#include "FolIO/ILIFolder.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/import/ImportResult.h"
#include "Platform/Variant.h"
#include "Platform/ComPtr.h"

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CUserTable;

namespace FolIO {

class RecordInserter {
public:
    // `templates` may be null: then any GUID is taken as a type.
    // `sourceFile` is the file the user chose to import (empty for a text):
    // the one local file an attachment may ask to be copied from.
    RecordInserter(CUserTable& database, ILIFolder* target, ITemplates* templates,
                   std::filesystem::path sourceFile);

    // Stores the record and returns its LIID. The record's field values and
    // note are moved into the database.
    std::int32_t Insert(ImportRecord& record, std::vector<ImportIssue>& issues);
    // Makes the folder of a chain of names below the target (below the
    // library's root with `fromRoot`) when missing.
    void MakeFolder(const std::vector<std::string>& path, bool fromRoot, std::vector<ImportIssue>& issues)
    {
        FolderOf(path, fromRoot, 0, issues);
    }
    // Whether a path from the library's root was filed.
    bool FiledFromRoot() const { return toldFromRoot_; }
    // Writes the folder links still collected. Call before committing.
    void Flush();
    // The files copied into the attachment folder so far, for the caller to
    // remove when its transaction does not commit.
    const std::vector<std::filesystem::path>& KeptFiles() const { return keptFiles_; }

private:
    bool IsSourceFile(const std::string& link) const;
    // The record's type, moved out of it when it is known.
    std::string LiteratureType(ImportRecord& record, std::vector<ImportIssue>& issues) const;
    // The name a report gives a field: its caption in the record's type, else
    // in the general type, as the user reads it in the record; the column
    // only where no type names it.
    std::string FieldCaption(const Variant& type, std::string_view column) const;
    // The columns of one insert, by their place among the importable ones.
    using ColumnSet = std::bitset<96>;

    std::int32_t InsertRow(ImportRecord& record, std::vector<ImportIssue>& issues);
    const std::string& InsertText(const ColumnSet& columns);
    void InsertNote(std::int32_t liid, ImportNote& note);
    void InsertAttachments(std::int32_t liid, const ImportRecord& record, std::vector<ImportIssue>& issues);
    // The folder of a chain of names below the target (the library's root
    // with `fromRoot`), made when missing; the records' home for an empty
    // chain. A name the tree refuses is filed under its cleaned name, and a
    // chain deeper than kFolderDepthLimit ends at that level, each told once.
    std::int32_t FolderOf(const std::vector<std::string>& path, bool fromRoot, std::size_t line,
                          std::vector<ImportIssue>& issues);
    // The child of `parent` the source names `name`, found or made.
    std::int32_t ChildFolder(std::int32_t parent, bool inRecycleBin, const std::string& name, std::size_t line,
                             std::vector<ImportIssue>& issues);
    std::string StoredName(std::int32_t parent, const std::string& name, std::size_t line,
                           std::vector<ImportIssue>& issues);
    // Tells once that a whole library's folders went to the library's own.
    void TellFromRoot(std::vector<ImportIssue>& issues);
    void Link(std::int32_t folder, std::int32_t liid);

    CUserTable& database_;
    CComPtr<ILIFolder> target_;
    std::filesystem::path sourceFile_;
    std::int32_t targetId_ = 0;
    // The target's level below the library's root (the root's is 0).
    int targetDepth_ = 0;
    // Where records go that name no folder: the target, or the library's
    // default import folder when the target is the root, which holds none.
    std::int32_t homeId_ = 0;
    bool toldHome_ = false;
    bool toldFromRoot_ = false;
    // The known literature types; empty when any GUID is taken.
    std::set<GUID> types_;
    CComPtr<ITemplates> templates_;
    double now_;
    // The folders found or made, by their parent and the source's name:
    // a path is walked a name at a time, never looked up whole.
    std::map<std::pair<std::int32_t, std::string>, std::int32_t> children_;
    // The names this import stored under a parent, each with the name the
    // source gave it; and the source's names it told of changing.
    std::map<std::pair<std::int32_t, std::string>, std::string> claimed_;
    std::set<std::pair<std::int32_t, std::string>> renamed_;
    // The folders at the depth limit below which a source's path was cut.
    std::set<std::int32_t> cutAt_;
    std::unordered_map<ColumnSet, std::string> insertTexts_;
    // A value for each importable column, by its place; only the filled
    // ones of the record at hand are read.
    std::vector<Variant> slots_;
    // The values of the insert at hand, kept for the next record's.
    SqlParams params_;
    std::vector<std::pair<std::int32_t, std::int32_t>> links_;
    std::vector<std::filesystem::path> keptFiles_;
};

} // namespace FolIO
