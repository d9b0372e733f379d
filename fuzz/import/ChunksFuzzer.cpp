// A file read a chunk of lines at a time: the chunks end at line ends, put
// together they are the file, their lines are numbered as the whole text's,
// and a RIS file read so gives what reading its whole text gives.

#include "FolIO/import/RisReader.h"
#include "FolIO/import/TextInput.h"
#include "fuzz/import/ImportFuzzCheck.h"

#include <unistd.h>

#include <cstddef>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& InputFile()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("folivex-fuzz-chunks-" + std::to_string(getpid()) + ".ris");
    return path;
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
    const bool fed = FolIO::FeedUtf8Source(
        InputFile(), feeding,
        [&](std::string_view chunk) {
            ImportFuzz::Check(!chunk.empty(), "a chunk is never empty");
            ImportFuzz::Check(joined.size() + chunk.size() == bytes.size() || chunk.back() == '\n',
                              "a chunk other than the last ends at a line end");
            joined.append(chunk);
            held.emplace_back(chunk); // a deque: the lines seen so far keep pointing into it
            const auto lines = Lines(held.back(), numbered, &numbered);
            chunkLines.insert(chunkLines.end(), lines.begin(), lines.end());
        },
        block);
    if (!fed || feeding.Failed())
        return 0;
    ImportFuzz::Check(joined == bytes, "the chunks put together are the file");
    std::size_t wholeCount = 0;
    const auto wholeLines = Lines(joined, 0, &wholeCount);
    ImportFuzz::Check(wholeCount == numbered, "the chunks number their lines as the whole text does");
    ImportFuzz::Check(wholeLines.size() == chunkLines.size() && std::equal(wholeLines.begin(), wholeLines.end(), chunkLines.begin()),
                      "the chunks give the whole text's lines");

    const FolIO::ImportResult fromFile = FolIO::RisReader().ReadFile(InputFile());
    const FolIO::ImportResult fromText = FolIO::RisReader().ReadText(joined);
    ImportFuzz::Check(SameRecords(fromFile, fromText), "a file read in chunks gives what its whole text gives");
    ImportFuzz::CheckResult(fromFile, joined, true);
    return 0;
}
