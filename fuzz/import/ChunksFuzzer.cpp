// A file read a chunk of lines at a time, in whatever encoding it is (UTF-8,
// UTF-16 with its mark, GBK or Windows-1252): the chunks end at line ends,
// put together they are the file's whole decoded text with the same
// guess reported, their lines are numbered as the whole text's, and a RIS
// file read so gives what reading its whole text gives.

#include "FolIO/import/RisReader.h"
#include "FolIO/import/TextInput.h"
#include "fuzz/import/ImportFuzzCheck.h"

#include <unistd.h>

#include <cstddef>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The file the reader reads, one per fuzzing process; it goes when the
// process ends (libFuzzer ends a timed run through exit()).
const std::filesystem::path& InputFile()
{
    struct Owned {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("folivex-fuzz-chunks-" + std::to_string(getpid()) + ".ris");
        ~Owned()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const Owned file;
    return file.path;
}

std::vector<std::string_view> Lines(std::string_view text, std::size_t linesBefore, std::size_t* last)
{
    std::vector<std::string_view> lines;
    FolIO::LineReader reader(text, linesBefore);
    std::string_view line;
    while (reader.Next(&line))
        lines.push_back(line);
    *last = reader.Number();
    return lines;
}

bool SameRecords(const FolIO::ImportResult& a, const FolIO::ImportResult& b)
{
    if (a.records.size() != b.records.size() || a.warnings.size() != b.warnings.size() ||
        a.Failed() != b.Failed() || (a.Failed() && a.error->Text() != b.error->Text()))
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const auto& x = a.records[i];
        const auto& y = b.records[i];
        if (x.line != y.line || x.type != y.type || x.fields.size() != y.fields.size())
            return false;
        for (std::size_t f = 0; f < x.fields.size(); ++f)
            if (x.fields[f].column != y.fields[f].column || x.fields[f].value != y.fields[f].value)
                return false;
    }
    for (std::size_t i = 0; i < a.warnings.size(); ++i)
        if (a.warnings[i].Text() != b.warnings[i].Text())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the block, so that short inputs span chunks.
    const std::size_t block = 1 + data[0] % 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ofstream(InputFile(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    std::string joined;
    std::vector<std::string_view> chunkLines;
    std::deque<std::string> held;
    std::size_t numbered = 0;
    FolIO::ImportResult feeding;
    const bool fed = FolIO::FeedTextSource(
        InputFile(), feeding,
        [&](std::string_view chunk) {
            ImportFuzz::Check(!chunk.empty(), "a chunk is never empty");
            ImportFuzz::Check(held.empty() || held.back().back() == '\n' || held.back().back() == '\r',
                              "a chunk other than the last ends at a line end");
            ImportFuzz::Check(held.empty() || held.back().back() != '\r' || chunk.front() != '\n',
                              "a line end \"\\r\\n\" is never split between chunks");
            joined.append(chunk);
            held.emplace_back(chunk); // a deque: the lines seen so far keep pointing into it
            const auto lines = Lines(held.back(), numbered, &numbered);
            chunkLines.insert(chunkLines.end(), lines.begin(), lines.end());
        },
        block);
    if (!fed || feeding.Failed())
        return 0;
    FolIO::ImportResult decoding;
    std::optional<std::string> whole = FolIO::DecodeSource(bytes, decoding);
    ImportFuzz::Check(whole.has_value(), "a file fed in chunks is one whose whole text decodes");
    // The mark of a UTF-8 file comes with its first chunk, and LineReader
    // leaves it out.
    if (joined.starts_with("\xEF\xBB\xBF"))
        joined.erase(0, 3);
    if (whole->starts_with("\xEF\xBB\xBF"))
        whole->erase(0, 3);
    ImportFuzz::Check(joined == *whole, "the chunks put together are the file's decoded text");
    ImportFuzz::Check(feeding.warnings.size() == decoding.warnings.size() &&
                          std::equal(feeding.warnings.begin(), feeding.warnings.end(), decoding.warnings.begin(),
                                     [](const auto& a, const auto& b) { return a.Text() == b.Text(); }),
                      "the chunks report the guess the whole text reports");
    std::size_t wholeCount = 0;
    const auto wholeLines = Lines(joined, 0, &wholeCount);
    ImportFuzz::Check(wholeCount == numbered, "the chunks number their lines as the whole text does");
    ImportFuzz::Check(wholeLines.size() == chunkLines.size() && std::equal(wholeLines.begin(), wholeLines.end(), chunkLines.begin()),
                      "the chunks give the whole text's lines");

    const FolIO::ImportResult fromFile = FolIO::RisReader().ReadFile(InputFile());
    // The whole text's reading, after the guess its decoding reported.
    FolIO::ImportResult fromText;
    fromText.warnings = decoding.warnings;
    FolIO::RisReader().ReadTextInto(joined, fromText);
    ImportFuzz::Check(SameRecords(fromFile, fromText), "a file read in chunks gives what its whole text gives");
    ImportFuzz::CheckResult(fromFile, joined, true);
    return 0;
}
