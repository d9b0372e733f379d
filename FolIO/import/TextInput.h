#pragma once
// The text side of reading an import source: the bytes of a file, their
// decoding to UTF-8, and the walk over the lines of the decoded text.

#include "FolIO/import/ImportResult.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace FolIO {

// The file's bytes; nullopt, with the result failed, when it cannot be read.
std::optional<std::string> ReadSourceFile(const std::filesystem::path& path, ImportResult& result);

// Hands a text file to `feed` as UTF-8 a chunk at a time, each chunk
// ending at a line end ("\n", or "\r" alone) or at the file's end, and
// returns true. A line longer than 4 MiB is cut there (at a whole
// character); the rest of it is dropped, so that memory stays within a
// block and a line whatever the file's shape. The
// encoding is the one DecodeSource would take for the whole file (with its
// warning), found by a first pass over the chunks, so a file in GBK,
// Windows-1252 or UTF-16 streams as one in UTF-8 does. A file it cannot
// read fails the result (then true as well). False, with nothing fed, for
// a file holding a zero byte or in no encoding it knows: DecodeSource has
// to see all of it to say which line or why.
// `block`: the bytes read at a time (a longer line grows it).
bool FeedTextSource(const std::filesystem::path& path, ImportResult& result,
                    const std::function<void(std::string_view)>& feed, std::size_t block = std::size_t(1) << 20);

// The bytes of a text file as UTF-8: a byte-order mark decides, else UTF-8
// when the bytes are valid UTF-8, else GBK or Windows-1252, whichever reads
// more plausibly (Chinese characters against accented letters inside Latin
// words and Western quotes, dashes, "µ" and "°"; a tie, or bytes only
// Windows-1252 reads, are Western), with a warning that names the guess. Nullopt, with the result
// failed, for bytes that are no text in any of these or that hold a zero
// byte (a binary file given to a text filter).
std::optional<std::string> DecodeSource(std::string_view bytes, ImportResult& result);

// The lines of a text one by one without their ends ("\r\n", "\n" or "\r"),
// counted from 1. The views point into the text.
class LineReader {
public:
    // A UTF-8 byte-order mark before the first line is not part of it.
    // `linesBefore`: the lines of the text's earlier chunks, for a text
    // read a chunk at a time.
    explicit LineReader(std::string_view text, std::size_t linesBefore = 0)
        : text_(linesBefore == 0 && text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text),
          number_(linesBefore) {}

    bool Next(std::string_view* line);
    // The number of the line Next gave last.
    std::size_t Number() const { return number_; }
    // Whether the line Next gave last ended the text without a line end.
    bool Unended() const { return unended_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t number_ = 0;
    bool unended_ = false;
    // Where the next "\n" from an earlier line's search is (npos: none yet).
    std::size_t newline_ = std::string_view::npos;
};

// The text without blanks, tabs, line ends, no-break and ideographic spaces
// at either side.
std::string_view Trim(std::string_view text);

} // namespace FolIO
