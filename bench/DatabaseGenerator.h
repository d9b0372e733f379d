#pragma once
// A generator of large literature databases for the benchmarks: records with
// the sizes of real ones (Chinese and English titles, author lists, journals,
// abstracts of 1-2 KB), always the same for the same count.

#include <filesystem>

namespace Bench {

// Makes a database of `records` records at `path` from the template file,
// through the engine and in one transaction: every record in folder 2, every
// tenth with a note. An existing file at `path` is replaced.
void MakeLiteratureDatabase(const std::filesystem::path& templateFile, const std::filesystem::path& path,
                            long records);

// Marks a generated database's records as a library in use has them: read
// states, favourites, full texts, class labels, and every fiftieth record
// moved into the recycle bin.
void AddLibraryMarks(const std::filesystem::path& path);

} // namespace Bench
