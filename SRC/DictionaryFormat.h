#pragma once
// What the writer of "NewFol.dic" (tools/MakeDictionary) and its reader
// (MedicalDictionary) must agree on: the limits of the layout, the byte
// substitution that scrambles the block-index keys, and the order of the keys.
// The layout itself is described in README.md ("File formats").

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace DictionaryFormat {

// The reader hands the header text back in a 128-byte buffer with its
// terminator, and keeps keys in 128-byte fields the same way.
constexpr std::size_t kMaxHeaderText = 127;
constexpr std::size_t kMaxKey = 127;
constexpr std::size_t kMaxStoredKey = 128;
// Blocks are inflated whole; 500 lines of at most 1023 bytes and their CR LF
// bound the buffer a block can ask for.
constexpr std::size_t kMaxLinesPerBlock = 500;
constexpr std::size_t kMaxLine = 1023;
constexpr std::size_t kMaxBlockText = kMaxLinesPerBlock * (kMaxLine + 2);

// Fixed offsets of the header fields before the header text.
constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kHeaderTextLengthAt = 16;
constexpr std::size_t kHeaderTextAt = 18;
constexpr char kSignature[kSignatureSize + 1] = "FOLVXDIC";

// Block-index keys are stored through this substitution so that the index is
// not plain text; stored = kScramble[plain]. 167 is odd, so the map is a
// permutation of the 256 byte values.
constexpr std::uint8_t ScrambleByte(std::uint8_t plain) {
  return static_cast<std::uint8_t>(plain * 167u + 0x5Bu);
}

constexpr std::array<std::uint8_t, 256> MakeUnscrambleTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) table[ScrambleByte(static_cast<std::uint8_t>(b))] = static_cast<std::uint8_t>(b);
  return table;
}
inline constexpr std::array<std::uint8_t, 256> kUnscramble = MakeUnscrambleTable();

inline std::string ScrambleKey(std::string_view plain) {
  std::string stored(plain);
  for (char& c : stored) c = static_cast<char>(ScrambleByte(static_cast<std::uint8_t>(c)));
  return stored;
}

inline std::string UnscrambleKey(std::string_view stored) {
  std::string plain(stored);
  for (char& c : plain) c = static_cast<char>(kUnscramble[static_cast<std::uint8_t>(c)]);
  return plain;
}

// Keys sort by their bytes with ASCII letters folded to lower case, the order
// of the 8-bit comparison ignoring case; bytes above 0x7F compare unsigned.
constexpr unsigned char FoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

constexpr unsigned char UpperCase(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// <0, 0, >0 over the first `count` bytes (or the whole texts when count is
// npos), the shorter text first when one is a prefix of the other.
inline int CompareNoCase(std::string_view a, std::string_view b, std::size_t count = std::string_view::npos) {
  const std::size_t na = std::min(a.size(), count);
  const std::size_t nb = std::min(b.size(), count);
  const std::size_t n = std::min(na, nb);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
    const unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace DictionaryFormat
