#pragma once
// A generator of large literature databases for the benchmarks: records with
// the sizes of real ones (Chinese and English titles, author lists, journals,
// subject headings, institutions, abstracts of 1-2 KB), always the same for
// the same count.

#include <filesystem>
#include <vector>

namespace Bench {

// The languages of the generated records: Chinese and English in turn, or
// Chinese alone as in a library of Chinese journals, where no title has a
// Latin letter to stop a walk that looks for one.
enum class RecordLanguages { Alternating, ChineseOnly };

// Makes a database of `records` records at `path` from the template file,
// through the engine and in one transaction: every record in folder 2, every
// tenth with a note. An existing file at `path` is replaced.
void MakeLiteratureDatabase(const std::filesystem::path& templateFile, const std::filesystem::path& path,
                            long records, RecordLanguages languages = RecordLanguages::Alternating);

// Marks a generated database's records as a library in use has them: read
// states, favourites, full texts, class labels, and every fiftieth record
// moved into the recycle bin.
void AddLibraryMarks(const std::filesystem::path& path);

// Duplicates planted among generated records: every twentieth record copies
// the title, authors and year of an earlier record that is no copy itself,
// exactly, in other letter case, with symbols that ignoring symbols drops,
// or with a hyphen added (which every comparison keeps: no duplicate).
enum class PlantedKind { Exact, Case, Symbols, Hyphen };
struct PlantedCopy {
    long copy;   // record index (its LIID is index + 1 in a new database)
    long source; // the record it copies
    PlantedKind kind;
};
// The copies of a database of `records` records; the same every time.
std::vector<PlantedCopy> PlantedCopies(long records);
// MakeLiteratureDatabase with the planted copies.
void MakeDuplicateDatabase(const std::filesystem::path& templateFile, const std::filesystem::path& path,
                           long records);

} // namespace Bench
