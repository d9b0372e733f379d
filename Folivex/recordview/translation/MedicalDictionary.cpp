#include "Folivex/recordview/translation/MedicalDictionary.h"

#include <algorithm>
#include <new>

#include <zlib.h>

#include "Platform/TextCodec.h"
#include "SRC/DictionaryFormat.h"

using namespace DictionaryFormat;

struct MedicalDictionary::Dictionary {
  // Kept as read; nothing in the reader uses them.
  std::uint32_t value8 = 0;
  std::uint16_t value12 = 0;
  std::uint16_t value14 = 0;
  std::string headerText;
  std::uint32_t entries = 0;        // N
  std::uint16_t perBlock = 0;       // P
  std::uint32_t blocks = 0;         // B
  std::uint32_t indexSize = 0;      // S
  std::uint64_t dataStart = 0;      // 28 + L + S
  std::uint64_t fileSize = 0;
  struct IndexRecord {
    std::string key;
    std::uint32_t offset;
  };
  std::vector<IndexRecord> index;
  std::ifstream file;

  std::size_t LinesOf(std::uint32_t block) const {
    return block + 1 < blocks ? perBlock : entries - std::size_t{perBlock} * (blocks - 1);
  }
};

// One inflated block: the text and, per line, where it starts and how long its
// key is.
struct MedicalDictionary::Block {
  std::string text;
  struct Line {
    std::uint32_t start;
    std::uint32_t keyLength;
  };
  std::vector<Line> lines;

  std::string_view Key(std::size_t line) const {
    return std::string_view(text).substr(lines[line].start, lines[line].keyLength);
  }
};

namespace {

bool ReadAt(std::ifstream& file, std::uint64_t at, std::size_t count, void* out) {
  file.clear();
  file.seekg(static_cast<std::streamoff>(at));
  file.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
  return file.good() && static_cast<std::size_t>(file.gcount()) == count;
}

std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

int CompareOfKind(std::string_view key, std::string_view query, int kind) {
  if (kind == MedicalDictionary::kPrefixMatch) return CompareNoCase(key, query, std::min(key.size(), query.size()));
  return CompareNoCase(key, query);
}

bool MatchesCaseSensitive(std::string_view key, std::string_view query, int kind) {
  if (kind == MedicalDictionary::kPrefixMatch) {
    const std::size_t n = std::min(key.size(), query.size());
    return key.substr(0, n) == query.substr(0, n);
  }
  return key == query;
}

bool BeginsWithNoCase(std::string_view key, std::string_view prefix) {
  return key.size() >= prefix.size() && CompareNoCase(key.substr(0, prefix.size()), prefix) == 0;
}

// Both upper-cased; "?" takes one byte, a final "*" the rest, any other "*"
// skips the key up to the first occurrence of the pattern byte after it and
// takes that byte. There is no backtracking: "ab*c" does not match "abcxc".
bool MatchesPatternNoCase(std::string_view key, std::string_view pattern) {
  std::size_t k = 0;
  for (std::size_t p = 0; p < pattern.size();) {
    const unsigned char c = UpperCase(static_cast<unsigned char>(pattern[p]));
    if (c == '*') {
      if (p + 1 == pattern.size()) return true;
      const unsigned char next = UpperCase(static_cast<unsigned char>(pattern[p + 1]));
      while (k < key.size() && UpperCase(static_cast<unsigned char>(key[k])) != next) ++k;
      if (k == key.size()) return false;
      ++k;
      p += 2;
      continue;
    }
    if (k == key.size()) return false;
    if (c != '?' && UpperCase(static_cast<unsigned char>(key[k])) != c) return false;
    ++k;
    ++p;
  }
  return k == key.size();
}

bool MatchesQuestionMarks(std::string_view key, std::string_view pattern) {
  if (key.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != key[i]) return false;
  return true;
}

}  // namespace

MedicalDictionary::MedicalDictionary() = default;
MedicalDictionary::~MedicalDictionary() = default;

int MedicalDictionary::OpenDictionary(const std::filesystem::path& path, std::string& headerText) {
  if (dictionaries_.size() >= kMaxDictionaries) return 0;
  try {
    auto d = std::make_unique<Dictionary>();
    std::error_code error;
    d->fileSize = std::filesystem::file_size(path, error);
    if (error) return 0;
    d->file.open(path, std::ios::binary);
    if (!d->file) return 0;

    unsigned char fixed[kHeaderTextAt];
    if (!ReadAt(d->file, 0, sizeof fixed, fixed)) return 0;
    d->value8 = Le32(fixed + 8);
    d->value12 = Le16(fixed + 12);
    d->value14 = Le16(fixed + 14);
    const std::size_t textLength = Le16(fixed + kHeaderTextLengthAt);
    if (textLength > kMaxHeaderText) return 0;
    d->headerText.resize(textLength);
    unsigned char counts[10];
    if (!ReadAt(d->file, kHeaderTextAt, textLength, d->headerText.data()) ||
        !ReadAt(d->file, kHeaderTextAt + textLength, sizeof counts, counts))
      return 0;
    d->entries = Le32(counts);
    d->perBlock = Le16(counts + 4);
    d->indexSize = Le32(counts + 6);
    // N = 0 would make B wrap around to a huge count.
    if (d->entries == 0 || d->perBlock == 0 || d->perBlock > kMaxLinesPerBlock) return 0;
    d->blocks = (d->entries - 1) / d->perBlock + 1;
    const std::uint64_t indexAt = kHeaderTextAt + textLength + sizeof counts;
    d->dataStart = indexAt + d->indexSize;
    // Each record is at least a length byte and an offset.
    if (d->dataStart > d->fileSize || std::uint64_t{d->blocks} * 5 > d->indexSize) return 0;

    std::vector<unsigned char> index(d->indexSize);
    if (!ReadAt(d->file, indexAt, index.size(), index.data())) return 0;
    d->index.reserve(d->blocks);
    std::size_t at = 0;
    for (std::uint32_t b = 0; b < d->blocks; ++b) {
      if (at + 1 > index.size()) return 0;
      const std::size_t stored = index[at++];
      if (stored > kMaxStoredKey || at + stored + 4 > index.size()) return 0;
      std::string key = UnscrambleKey(std::string_view(reinterpret_cast<const char*>(&index[at]), stored));
      at += stored;
      d->index.push_back({std::move(key), Le32(&index[at])});
      at += 4;
    }
    if (!CheckBlocks(*d)) return 0;

    headerText = d->headerText;
    dictionaries_.push_back(std::move(d));
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Inflates every block once so that a lookup meets only blocks known to be
// whole: the right number of lines, each with a key, in order over the file,
// the first of each block being its index key.
bool MedicalDictionary::CheckBlocks(Dictionary& d) const {
  std::string previous;
  for (std::uint32_t b = 0; b < d.blocks; ++b) {
    Block block;
    if (!ReadBlock(d, b, block)) return false;
    if (block.Key(0) != d.index[b].key) return false;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
      if (CompareNoCase(block.Key(i), previous) < 0) return false;
      previous = block.Key(i);
    }
  }
  return true;
}

bool MedicalDictionary::ReadBlock(Dictionary& d, std::uint32_t b, Block& out) const {
  const std::uint64_t at = d.dataStart + d.index[b].offset;
  unsigned char sizes[8];
  if (at + sizeof sizes > d.fileSize || !ReadAt(d.file, at, sizeof sizes, sizes)) return false;
  const std::uint32_t packed = Le32(sizes);
  const std::uint32_t size = Le32(sizes + 4);
  const std::size_t lineCount = d.LinesOf(b);
  if (packed > d.fileSize - at - sizeof sizes || size > lineCount * (kMaxLine + 2) || size < lineCount * 3) return false;

  std::vector<unsigned char> compressed(packed);
  if (!ReadAt(d.file, at + sizeof sizes, packed, compressed.data())) return false;
  out.text.assign(size, '\0');
  uLongf inflated = size;
  // Z_BUF_ERROR here means the stream holds more than U bytes.
  if (uncompress(reinterpret_cast<Bytef*>(out.text.data()), &inflated, compressed.data(), packed) != Z_OK ||
      inflated != size)
    return false;

  out.lines.clear();
  out.lines.reserve(lineCount);
  const std::string_view text(out.text);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos || end - start > kMaxLine || out.lines.size() == lineCount) return false;
    const std::size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos || tab > end || tab - start > kMaxKey) return false;
    out.lines.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(tab - start)});
    start = end + 2;
  }
  return out.lines.size() == lineCount;
}

int MedicalDictionary::LookupDictionary(std::string_view query, int kind, bool acceptAnyCase) {
  hits_.clear();
  if (kind != kExactMatch && kind != kPrefixMatch) return 0;
  const std::size_t wildcard = query.find_first_of("?*");
  const bool pattern = wildcard != std::string_view::npos;
  if (pattern && (kind != kExactMatch || wildcard == 0)) return 0;
  const std::string_view prefix = pattern ? query.substr(0, wildcard) : query;

  for (std::size_t d = 0; d < dictionaries_.size() && hits_.size() < kMaxHits; ++d) {
    const int block = FindBlock(*dictionaries_[d], prefix, pattern);
    if (pattern) {
      if (block >= 0) ScanPattern(d, static_cast<std::uint32_t>(block), prefix, query, acceptAnyCase);
      continue;
    }
    if (block >= 0 && SearchBlock(d, static_cast<std::uint32_t>(block), query, kind, acceptAnyCase)) continue;
    // Keys that begin with a prefix sort after it, so their run can start the
    // block after the one found (or the first block, when the prefix sorts
    // before every block key).
    if (kind == kPrefixMatch && static_cast<std::uint32_t>(block + 1) < dictionaries_[d]->blocks)
      SearchBlock(d, static_cast<std::uint32_t>(block + 1), query, kind, acceptAnyCase);
  }
  return static_cast<int>(hits_.size());
}

// The last block whose key is not greater than the query, -1 when the query
// sorts before the first block.
int MedicalDictionary::FindBlock(const Dictionary& d, std::string_view query, bool prefix) const {
  const auto after = std::upper_bound(d.index.begin(), d.index.end(), query, [&](std::string_view q, const auto& record) {
    return CompareOfKind(record.key, q, prefix ? kPrefixMatch : kExactMatch) > 0;
  });
  return static_cast<int>(after - d.index.begin()) - 1;
}

// False when no line of the block matches.
bool MedicalDictionary::SearchBlock(std::size_t d, std::uint32_t b, std::string_view query, int kind,
                                    bool acceptAnyCase) {
  Dictionary& dictionary = *dictionaries_[d];
  Block block;
  if (!ReadBlock(dictionary, b, block)) return false;
  const auto matches = [&](const Block& in, std::size_t line) { return CompareOfKind(in.Key(line), query, kind) == 0; };
  std::size_t first = 0;
  std::size_t last = block.lines.size();
  {
    std::size_t low = 0, high = block.lines.size();
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (CompareOfKind(block.Key(mid), query, kind) < 0) low = mid + 1; else high = mid;
    }
    first = low;
    for (last = first; last < block.lines.size() && matches(block, last); ++last) {}
  }
  if (first == last) return false;

  const auto add = [&](std::uint32_t in, const Block& text, std::size_t line) {
    if (!acceptAnyCase && !MatchesCaseSensitive(text.Key(line), query, kind)) return true;
    return AddHit(d, in, text, line);
  };

  if (first == 0 && b > 0) {
    Block previous;
    if (ReadBlock(dictionary, b - 1, previous)) {
      std::size_t from = previous.lines.size();
      while (from > 0 && matches(previous, from - 1)) --from;
      for (std::size_t i = from; i < previous.lines.size(); ++i)
        if (!add(b - 1, previous, i)) return true;
    }
  }
  for (std::size_t i = first; i < last; ++i)
    if (!add(b, block, i)) return true;
  if (last == block.lines.size() && b + 1 < dictionary.blocks) {
    Block next;
    if (ReadBlock(dictionary, b + 1, next))
      for (std::size_t i = 0; i < next.lines.size() && matches(next, i); ++i)
        if (!add(b + 1, next, i)) return true;
  }
  return true;
}

// Starts at the earliest block of the run of blocks whose first key begins
// with the prefix and goes on while a block's last key still begins with it,
// in file order; iterative so that a long run costs no stack.
void MedicalDictionary::ScanPattern(std::size_t d, std::uint32_t b, std::string_view prefix,
                                    std::string_view pattern, bool acceptAnyCase) {
  Dictionary& dictionary = *dictionaries_[d];
  std::uint32_t from = b;
  while (from > 0 && BeginsWithNoCase(dictionary.index[from].key, prefix)) --from;
  for (std::uint32_t at = from; at < dictionary.blocks; ++at) {
    Block block;
    if (!ReadBlock(dictionary, at, block)) return;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
      const std::string_view key = block.Key(i);
      const bool match = acceptAnyCase ? MatchesPatternNoCase(key, pattern) : MatchesQuestionMarks(key, pattern);
      if (match && !AddHit(d, at, block, i)) return;
    }
    if (at >= b && !BeginsWithNoCase(block.Key(block.lines.size() - 1), prefix)) return;
  }
}

// False once the list is full.
bool MedicalDictionary::AddHit(std::size_t d, std::uint32_t b, const Block& text, std::size_t line) {
  if (hits_.size() >= kMaxHits) return false;
  hits_.push_back({std::string(text.Key(line)), d, b, text.lines[line].start});
  return hits_.size() < kMaxHits;
}

std::size_t MedicalDictionary::ReadDictionaryHit(int hit, std::string& line) {
  if (hit < 0 || static_cast<std::size_t>(hit) >= hits_.size()) return 0;
  const Hit& h = hits_[static_cast<std::size_t>(hit)];
  Block block;
  if (!ReadBlock(*dictionaries_[h.dictionary], h.block, block)) return 0;
  const std::size_t end = block.text.find("\r\n", h.offset);
  if (end == std::string::npos) return 0;
  auto utf8 = Platform::ToUtf8(std::string_view(block.text).substr(h.offset, end - h.offset), "GBK");
  if (!utf8) return 0;
  line = std::move(*utf8);
  return line.size();
}
