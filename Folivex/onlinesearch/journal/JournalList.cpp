#include "Folivex/onlinesearch/journal/JournalList.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

#include "SRC/XmlHelper.h"

namespace {

std::string Attribute(xmlNodePtr node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

xmlNodePtr NextElement(xmlNodePtr node) {
  while (node && node->type != XML_ELEMENT_NODE) node = node->next;
  return node;
}

}  // namespace

std::optional<std::int32_t> ParseJournalId(std::string_view text) {
  std::int32_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id);
  if (error != std::errc() || stop != end || id <= 0) return std::nullopt;
  return id;
}

std::optional<JournalList> ReadJournalList(std::string_view bytes) {
  if (bytes.size() > kMaxJournalListBytes) return std::nullopt;
  const XmlDocPtr doc = ReadXmlText(bytes);
  if (!doc) return std::nullopt;
  JournalList list;
  const xmlNodePtr root = xmlDocGetRootElement(doc.get());
  if (!root) return std::nullopt;
  xmlNodePtr branch = NextElement(root->children);
  // The branches start at the first element named so; what stands before it
  // is no branch.
  while (branch && std::strcmp(reinterpret_cast<const char*>(branch->name), "Branch") != 0)
    branch = NextElement(branch->next);
  for (; branch; branch = NextElement(branch->next)) {
    JournalBranch& entry = list.emplace_back();
    entry.name = Attribute(branch, "name");
    for (xmlNodePtr journal = NextElement(branch->children); journal; journal = NextElement(journal->next)) {
      const std::optional<std::int32_t> id = ParseJournalId(Attribute(journal, "id"));
      if (!id) continue;
      entry.journals.push_back({*id, Attribute(journal, "name")});
    }
  }
  // A well-formed page without journals (the service's error page, an empty
  // root) is no list: taken as one it would empty the tree and prune every
  // bookmark.
  if (!HoldsJournals(list)) return std::nullopt;
  return list;
}

bool HoldsJournals(const JournalList& list) {
  return std::ranges::any_of(list, [](const JournalBranch& branch) { return !branch.journals.empty(); });
}

const JournalBranch* FindJournalBranch(const JournalList& list, std::int32_t id) {
  for (const JournalBranch& branch : list)
    for (const JournalEntry& journal : branch.journals)
      if (journal.id == id) return &branch;
  return nullptr;
}

const JournalEntry* FindJournal(const JournalList& list, std::int32_t id) {
  for (const JournalBranch& branch : list)
    for (const JournalEntry& journal : branch.journals)
      if (journal.id == id) return &journal;
  return nullptr;
}

std::optional<JournalList> ReadJournalListFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxJournalListBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ReadJournalList(bytes);
}

std::vector<JournalEntry> JournalsDropped(const JournalList& kept, const JournalList& fresh) {
  std::vector<JournalEntry> dropped;
  for (const JournalBranch& branch : kept)
    for (const JournalEntry& journal : branch.journals)
      if (!FindJournal(fresh, journal.id)) dropped.push_back(journal);
  return dropped;
}

bool SameJournalList(const JournalList& a, const JournalList& b) {
  const auto sameJournal = [](const JournalEntry& x, const JournalEntry& y) { return x.id == y.id && x.name == y.name; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const JournalBranch& x, const JournalBranch& y) {
    return x.name == y.name &&
           std::equal(x.journals.begin(), x.journals.end(), y.journals.begin(), y.journals.end(), sameJournal);
  });
}
