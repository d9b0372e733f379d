#pragma once
// The journal service's list of journals, as kept in "JournalList.xml": a
// root of any name whose first child element "Branch" and every element
// after it are subject branches (attribute "name"), each holding journals
// (attributes "id" and "name").
//
// The list comes from outside, so it is read with the program's safe XML
// parse and a size bound. A journal whose id is not a decimal number from
// 1 to 2^31-1 is left out: the tree keeps 0 for its branches.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JournalEntry {
  std::int32_t id = 0;
  std::string name;
};

struct JournalBranch {
  std::string name;
  std::vector<JournalEntry> journals;
};

using JournalList = std::vector<JournalBranch>;

// Lists of the service stay far below this.
inline constexpr std::size_t kMaxJournalListBytes = std::size_t{8} << 20;

// nullopt when the bytes are larger than the bound, not well-formed XML or
// hold no journal at all.
std::optional<JournalList> ReadJournalList(std::string_view bytes);
// True when some branch holds a journal.
bool HoldsJournals(const JournalList& list);

// The file "JournalList.xml" read the same way; nullopt also when it is
// missing or larger than the bound.
std::optional<JournalList> ReadJournalListFile(const std::filesystem::path& path);

// The branch whose journals hold the id, or null.
const JournalBranch* FindJournalBranch(const JournalList& list, std::int32_t id);
const JournalEntry* FindJournal(const JournalList& list, std::int32_t id);

// The journals of `kept` that `fresh` does not hold (by id), in their order.
std::vector<JournalEntry> JournalsDropped(const JournalList& kept, const JournalList& fresh);
// True when both hold the same branches with the same journals in one order.
bool SameJournalList(const JournalList& a, const JournalList& b);

// A journal id as the list and the bookmarks write it: decimal, 1 to
// 2^31-1; nullopt for anything else.
std::optional<std::int32_t> ParseJournalId(std::string_view text);
