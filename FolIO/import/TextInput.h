#pragma once
// The text side of reading an import source: the bytes of a file, their
// decoding to UTF-8, and the walk over the lines of the decoded text.

#include "FolIO/import/ImportResult.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace FolIO {

// The file's bytes; nullopt, with the result failed, when it cannot be read.
std::optional<std::string> ReadSourceFile(const std::filesystem::path& path, ImportResult& result);

// The bytes of a text file as UTF-8: a byte-order mark decides, else UTF-8
// when the bytes are valid UTF-8, else GBK or Windows-1252, whichever reads
// more plausibly (Chinese characters against accented letters inside Latin
// words), with a warning that names the guess. Nullopt, with the result
// failed, for bytes that are no text in any of these or that hold a zero
// byte (a binary file given to a text filter).
std::optional<std::string> DecodeSource(std::string_view bytes, ImportResult& result);

// The lines of a text one by one without their ends ("\r\n", "\n" or "\r"),
// counted from 1. The views point into the text.
class LineReader {
public:
    // A UTF-8 byte-order mark before the first line is not part of it.
    explicit LineReader(std::string_view text)
        : text_(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text) {}

    bool Next(std::string_view* line);
    // The number of the line Next gave last.
    std::size_t Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t number_ = 0;
};

// The text without blanks, tabs, line ends, no-break and ideographic spaces
// at either side.
std::string_view Trim(std::string_view text);

} // namespace FolIO
