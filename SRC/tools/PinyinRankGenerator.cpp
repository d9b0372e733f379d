// Writes the pinyin order of the 20,902 unified ideographs U+4E00..U+9FA5 as
// a C++ source file: for each code point, in code order, its position when
// all of them are sorted by the pinyin collation. The table is made at build
// time so that the order comes from the collation data rather than from a
// hand-kept list; ties (there are none at identical strength) fall back to
// code order so the result is a permutation in every case.
//
// The collation data files a few characters under readings that the current
// standard dictionary no longer gives; those are moved to their dictionary
// reading below, so that the characters people look for under "a" are there.
//
// Usage: PinyinRankGenerator <output.cpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

constexpr UChar32 kFirst = 0x4E00;
constexpr UChar32 kLast = 0x9FA5;
constexpr int kCount = kLast - kFirst + 1;

// {character, character it sorts directly before}. 吖 is read ā (吖嗪 āqín),
// not yā as the collation data has it, and is the first of the "a" syllable.
struct Correction {
  UChar32 character;
  UChar32 before;
};
constexpr Correction kCorrections[] = {{0x5416, 0x963F}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
    return 2;
  }

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale("zh@collation=pinyin"), status));
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "no pinyin collation: %s\n", u_errorName(status));
    return 1;
  }
  collator->setStrength(icu::Collator::IDENTICAL);

  std::vector<icu::UnicodeString> texts;
  texts.reserve(kCount);
  for (UChar32 c = kFirst; c <= kLast; ++c) texts.emplace_back(c);

  std::vector<int> order(kCount);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    UErrorCode s = U_ZERO_ERROR;
    return collator->compare(texts[a], texts[b], s) == UCOL_LESS;
  });

  for (const Correction& c : kCorrections) {
    order.erase(std::find(order.begin(), order.end(), c.character - kFirst));
    order.insert(std::find(order.begin(), order.end(), c.before - kFirst), c.character - kFirst);
  }

  std::vector<int> rank(kCount);
  for (int position = 0; position < kCount; ++position) rank[order[position]] = position;

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Made at build time by PinyinRankGenerator from the pinyin collation.\n"
         "#include \"SRC/PinyinRank.h\"\n\n"
         "const std::array<std::uint16_t, kPinyinRankCount> PinyinRankTable = {\n";
  for (int i = 0; i < kCount; ++i) {
    out << rank[i] << (i + 1 < kCount ? "," : "") << ((i + 1) % 16 == 0 ? "\n" : "");
  }
  out << "\n};\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
