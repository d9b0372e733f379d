// The journal service's list of journals, as a reply or a "JournalList.xml"
// left behind: whatever it holds, every journal has an id the tree can keep
// (1 to 2^31-1), and a list taken holds at least one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Folivex/onlinesearch/journal/JournalList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<JournalList> list = ReadJournalList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) return 0;
  // A list the tree takes always holds a journal.
  if (!HoldsJournals(*list)) std::abort();
  for (const JournalBranch& branch : *list)
    for (const JournalEntry& journal : branch.journals) {
      if (journal.id <= 0) std::abort();
      if (!FindJournalBranch(*list, journal.id)) std::abort();
    }
  return 0;
}
