#pragma once
// What an import filter read from one file or text: the records it could
// read, what it had to change, leave out or drop on the way, each with the
// line it happened on, or, for a source it could not read at all, the one
// error that says where it broke. A failed read holds no records, so an
// import stores either what the result holds or nothing.

#include "FolIO/import/ImportRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace FolIO {

// How much of the source a problem cost, from harmless to lost.
enum class ImportLoss {
    None,      // noted only: text outside records, an empty record left out
    Corrected, // read in another form or kept elsewhere ("备注"), nothing lost
    Lost,      // part of the source is not in any record
};

struct ImportIssue {
    // 1-based line of the source; 0 when the problem has no line.
    std::size_t line = 0;
    ImportLoss loss = ImportLoss::None;
    std::string message;
    // Told with the import's result even when nothing was lost: a guess the
    // user may have to undo (the code page of a file without a mark).
    bool told = false;

    // The message with its line, as the import reports it to the user.
    std::string Text() const;
};

// Takes the records of a read one by one as the reader finishes them, so
// that a large source is stored while it is read. Whatever it throws ends
// the read.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Take(ImportRecord record) = 0;
};

struct ImportResult {
    // The records read, unless a sink takes them.
    std::vector<ImportRecord> records;
    RecordSink* sink = nullptr;
    // Every record read, kept here or handed to the sink.
    std::size_t read = 0;
    // Past kKeptWarnings, a warning is counted instead of kept, so that a
    // source with a problem on each of a million records holds no more
    // memory than one with a few (the report names twenty at most).
    static constexpr std::size_t kKeptWarnings = 1000;
    std::vector<ImportIssue> warnings;
    // The warnings past kKeptWarnings that lost content.
    std::size_t unlistedLosses = 0;
    std::optional<ImportIssue> error;
    // The folders the source lists below the import's target, those that
    // hold no record too: an empty folder of an exported tree comes back.
    std::vector<std::vector<std::string>> folders;
    // The same for a whole library's folder list: below the library's root
    // (ImportRecord::pathsFromRoot).
    std::vector<std::vector<std::string>> rootFolders;
    // Records the filter found but could not take, each with a warning.
    std::size_t skipped = 0;
    // The source ended inside a character, whose bytes the decoding dropped
    // (with its warning): its last line is cut, whatever the format says.
    bool cutInCharacter = false;

    bool Failed() const { return error.has_value(); }

    void Add(ImportRecord record);
    void Warn(std::size_t line, ImportLoss loss, std::string message);
    // A warning told with the import's result even when nothing was lost.
    void Tell(std::size_t line, ImportLoss loss, std::string message);
    // A record that is left out.
    void Skip(std::size_t line, ImportLoss loss, std::string message);
    // The source cannot be read: every record read so far is dropped (a
    // sink's taker drops what it took).
    void Fail(std::size_t line, std::string message);
    // Puts the warnings of an earlier step (the decoding of the source's
    // bytes) before these.
    void PrependWarnings(const std::vector<ImportIssue>& earlier);
};

} // namespace FolIO
