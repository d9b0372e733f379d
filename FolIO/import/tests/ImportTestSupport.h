#pragma once
// Helpers shared by the import filter tests: fixture paths and short
// descriptions of results for failure messages.

#include "FolIO/import/ImportResult.h"
#include "tests/support/TempProgramFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ImportTest {

inline std::filesystem::path Fixture(const std::string& name)
{
    return Folivex::Test::SourceFolder() / "FolIO/import/tests/data" / name;
}

inline std::filesystem::path Corpus(const std::string& relative) { return Folivex::Test::CorpusFolder() / relative; }

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The warnings and the error, one per line, for a failure message.
inline std::string Describe(const FolIO::ImportResult& result)
{
    std::string text;
    for (const auto& warning : result.warnings)
        text += "warning " + warning.Text() + "\n";
    if (result.error)
        text += "error " + result.error->Text() + "\n";
    return text;
}

inline FolIO::ImportLoss WorstLoss(const FolIO::ImportResult& result)
{
    FolIO::ImportLoss worst = FolIO::ImportLoss::None;
    for (const auto& warning : result.warnings)
        worst = std::max(worst, warning.loss);
    return worst;
}

} // namespace ImportTest
