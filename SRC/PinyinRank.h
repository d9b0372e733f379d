#pragma once
// The Chinese ordering of the unified ideographs U+4E00..U+9FA5 by pinyin. The
// table is made at build time from the pinyin collation (SRC/tools), indexed
// directly by code point so that a character's order is one array access: the
// statistics view sorts long value lists with it.

#include <array>
#include <cstdint>

inline constexpr char32_t kPinyinRankFirst = 0x4E00;
inline constexpr char32_t kPinyinRankLast = 0x9FA5;
inline constexpr std::size_t kPinyinRankCount = kPinyinRankLast - kPinyinRankFirst + 1;

// For each code point from kPinyinRankFirst, in code order, its position in
// pinyin order: a permutation of 0 .. kPinyinRankCount-1.
extern const std::array<std::uint16_t, kPinyinRankCount> PinyinRankTable;

// The pinyin position of `c`, or -1 for a character outside the table, which
// therefore sorts before every ideograph.
inline int PinyinRank(char32_t c) {
  if (c < kPinyinRankFirst || c > kPinyinRankLast) return -1;
  return PinyinRankTable[c - kPinyinRankFirst];
}
