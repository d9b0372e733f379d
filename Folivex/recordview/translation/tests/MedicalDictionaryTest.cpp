/*
 * Checks the dictionary reader against files that the real generator makes. The lookup tests turn
 * a word list into a file, open it with OpenDictionary, take the number of hits from
 * LookupDictionary and then fetch them by index with ReadDictionaryHit. The refusal test changes
 * single fields of a made file, found through Layout, or swaps in a block from WithFirstBlockText,
 * and expects the open to fail. The final test runs the generator alone and looks at its exit
 * status.
 */
#include "Folivex/recordview/translation/MedicalDictionary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Folivex/recordview/translation/tests/DictionaryFixture.h"
#include "SRC/DictionaryFormat.h"

namespace {

using Folivex::Test::MakeDictionary;
using Folivex::Test::TempProgramFolder;
namespace fs = std::filesystem;

// One lookup and what it must find. The size of `lines` is also the expected return value, so an
// empty list means the lookup must answer 0.
struct Query {
  const char* label;
  const char* query;
  int kind;
  bool anyCase;
  std::vector<std::string> lines;  // the hits' lines in order, UTF-8
};

// Each lookup's hits are read before the next one runs, since the indexes refer to the latest
// lookup. A wrong count ends the whole run through ASSERT, because the reads below would then use
// indexes that do not fit the hits.
void RunQueries(MedicalDictionary& dictionary, const std::vector<Query>& queries) {
  for (const Query& q : queries) {
    SCOPED_TRACE(q.label);
    ASSERT_EQ(dictionary.LookupDictionary(q.query, q.kind, q.anyCase), static_cast<int>(q.lines.size()));
    for (std::size_t i = 0; i < q.lines.size(); ++i) {
      std::string line;
      // The return value is the line's length in UTF-8 bytes: "lung\t肺" gives 4 + 1 + 3 = 8.
      EXPECT_EQ(dictionary.ReadDictionaryHit(static_cast<int>(i), line), q.lines[i].size());
      EXPECT_EQ(line, q.lines[i]);
    }
  }
}

// Nine entries in blocks of three, so the last block is full; "cell" is the
// last line of the first block and the first line of the second.
const char kNineWords[] =
    "lung\t肺\nLiver\t肝\nkidney\t肾\nheart\t心脏\nfever\t发热\ncell\t细胞一\ncell\t细胞二\n"
    "Blood\t血液\naorta\t主动脉\n";

constexpr int kExact = MedicalDictionary::kExactMatch;
constexpr int kPrefix = MedicalDictionary::kPrefixMatch;

// Ignoring case, the words sort into the blocks aorta, Blood, cell | cell, fever, heart | kidney,
// Liver, lung, so the block keys are aorta, cell and kidney. "dog" falls between two keys and must
// be missed inside the second block, while "cell" has to be collected from both sides of a block
// border.
TEST(MedicalDictionary, LooksUpAcrossBlocks) {
  TempProgramFolder folder;
  MakeDictionary(folder, kNineWords, 3);
  MedicalDictionary dictionary;
  std::string header;
  ASSERT_EQ(dictionary.OpenDictionary(folder.Path() / "made.dic", header), 1);
  EXPECT_EQ(header, "Test dictionary");
  RunQueries(dictionary, {
      {"a key in two blocks, the earlier first", "cell", kExact, true, {"cell\t细胞一", "cell\t细胞二"}},
      {"first line of the file", "aorta", kExact, true, {"aorta\t主动脉"}},
      {"between two block keys: the earlier block", "heart", kExact, true, {"heart\t心脏"}},
      {"missing, between two block keys", "dog", kExact, true, {}},
      {"before the first block key", "aa", kExact, true, {}},
      {"last line of a full last block", "lung", kExact, true, {"lung\t肺"}},
      {"exact ignores case", "LIVER", kExact, true, {"Liver\t肝"}},
      {"without any case, case counts", "liver", kExact, false, {}},
      {"without any case, same case", "Liver", kExact, false, {"Liver\t肝"}},
      {"prefix within a block", "f", kPrefix, true, {"fever\t发热"}},
      {"prefix whose run begins a block", "k", kPrefix, true, {"kidney\t肾"}},
      {"prefix before the first block key", "a", kPrefix, true, {"aorta\t主动脉"}},
      {"prefix reaching into the next block", "l", kPrefix, true, {"Liver\t肝", "lung\t肺"}},
      {"prefix without any case", "l", kPrefix, false, {"lung\t肺"}},
  });
  // "cell" has two hits, so 0 and 1 are the valid indexes. An index on either side of them answers
  // 0 and must leave the caller's string alone.
  std::string line = "unchanged";
  dictionary.LookupDictionary("cell", kExact, true);
  EXPECT_EQ(dictionary.ReadDictionaryHit(2, line), 0u);
  EXPECT_EQ(dictionary.ReadDictionaryHit(-1, line), 0u);
  EXPECT_EQ(line, "unchanged");
}

// With case ignored, a star takes bytes up to the first one equal to the byte after it, and does
// not try a later one. So "ab*c" misses "abcd", where the d is left over, and "TE*9" misses
// "term099", where the star stops at the first 9 and the second is left over. The 125 entries in
// blocks of seven fill 18 blocks, the last with six.
TEST(MedicalDictionary, Patterns) {
  TempProgramFolder folder;
  std::string words = "abc\t一\nabcd\t二\nAbdc\t三\nabxc\t四\naXbc\t五\n";
  for (int i = 0; i < 120; ++i) {
    char key[16];
    // Zero padding keeps the byte order of the keys the same as their numeric order, which the
    // expected hit lists rely on.
    std::snprintf(key, sizeof key, "term%03d", i);
    words += std::string(key) + "\t词\n";
  }
  MakeDictionary(folder, words, 7);
  MedicalDictionary dictionary;
  std::string header;
  ASSERT_EQ(dictionary.OpenDictionary(folder.Path() / "made.dic", header), 1);
  RunQueries(dictionary, {
      {"ab*c ignoring case", "ab*c", kExact, true, {"abc\t一", "Abdc\t三", "abxc\t四"}},
      {"a star without any case is a plain byte", "ab*c", kExact, false, {}},
      {"question mark without any case", "ab?c", kExact, false, {"abxc\t四"}},
      {"a pattern beginning with a star", "*x", kExact, true, {}},
      {"a pattern with the prefix kind", "ab*c", kPrefix, true, {}},
      {"a star skips to the first byte that follows, over many blocks", "TE*9", kExact, true,
       {"term009\t词", "term019\t词", "term029\t词", "term039\t词", "term049\t词", "term059\t词", "term069\t词",
        "term079\t词", "term089\t词", "term109\t词", "term119\t词"}},
  });
}

// All 120 keys share one block of up to 200 lines, so the limit of 100 hits has to take effect in
// the middle of a block, for a prefix and for a pattern alike.
TEST(MedicalDictionary, TheHundredAndFirstMatchIsLeftOut) {
  TempProgramFolder folder;
  std::string words;
  for (int i = 0; i < 120; ++i) words += "term" + std::to_string(1000 + i) + "\t词\n";
  MakeDictionary(folder, words, 200);
  MedicalDictionary dictionary;
  std::string header, line;
  ASSERT_EQ(dictionary.OpenDictionary(folder.Path() / "made.dic", header), 1);
  EXPECT_EQ(dictionary.LookupDictionary("term", kPrefix, true), 100);
  // The keys start at term1000, so hit 99 is term1099: 8 bytes of key, a tab and 3 bytes of
  // meaning make 12.
  EXPECT_EQ(dictionary.ReadDictionaryHit(99, line), 12u);
  EXPECT_EQ(line, "term1099\t词");
  EXPECT_EQ(dictionary.ReadDictionaryHit(100, line), 0u);
  EXPECT_EQ(dictionary.LookupDictionary("term1*", kExact, true), 100);
}

// Opening the same file again takes a further place, so 64 opens succeed and the next answers 0.
// "aorta" then has one hit per dictionary, 64 in all, while "cell" would have 128 and is cut to
// 100, which shows that the hit limit holds across dictionaries and not for each one.
TEST(MedicalDictionary, SearchesEveryOpenDictionaryUpToSixtyFour) {
  TempProgramFolder folder;
  MakeDictionary(folder, kNineWords, 3);
  MedicalDictionary dictionary;
  std::string header;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(dictionary.OpenDictionary(folder.Path() / "made.dic", header), 1);
  EXPECT_EQ(dictionary.OpenDictionary(folder.Path() / "made.dic", header), 0);
  EXPECT_EQ(dictionary.LookupDictionary("aorta", kExact, true), 64);
  EXPECT_EQ(dictionary.LookupDictionary("cell", kExact, true), 100);
}

// Offsets of the fields of a generator-made file.
struct Layout {
  // The text length is a 16-bit value at offset 16 and the text follows at 18. With a length of 15
  // the entry count is at 33, the lines per block at 37, the index size at 39 and the index at 43.
  // The input must be a well-formed file, as nothing here checks bounds.
  std::size_t textLength, entriesAt, perBlockAt, indexSizeAt, indexAt, dataStart, firstBlock;
  explicit Layout(const std::string& f) {
    textLength = Le16(f, 16);
    entriesAt = 18 + textLength;
    perBlockAt = entriesAt + 4;
    indexSizeAt = entriesAt + 6;
    indexAt = entriesAt + 10;
    dataStart = indexAt + Le32(f, indexSizeAt);
    // An index entry is a length byte, the key and a 32-bit offset counted from dataStart. The
    // cast keeps a length above 127 from turning negative.
    const std::size_t k = static_cast<unsigned char>(f[indexAt]);
    firstBlock = dataStart + Le32(f, indexAt + 1 + k);
  }
  // Goes from the highest byte down, so the bytes 0A 00 00 00 give 10. The cast stops a byte of
  // 0x80 or more from spreading its sign over the higher bits.
  static std::uint32_t Le32(const std::string& f, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(f[at + i]);
    return v;
  }
  static std::uint32_t Le16(const std::string& f, std::size_t at) {
    return static_cast<unsigned char>(f[at]) | static_cast<unsigned char>(f[at + 1]) << 8;
  }
};

// Overwrites four bytes in place, lowest first. The string must already reach that far, and its
// length stays the same, so the offsets in a Layout taken earlier remain valid.
void Put32(std::string& f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
}
// Keeps the low 16 bits of `v` and drops the rest.
void Put16(std::string& f, std::size_t at, std::uint32_t v) {
  f[at] = static_cast<char>(v);
  f[at + 1] = static_cast<char>(v >> 8);
}

// A block holding `text` in place of the first block of `f` (one-block files).
std::string WithFirstBlockText(std::string f, const std::string& text, std::uint32_t size) {
  // A block is its compressed size, its text size and then the zlib data. `f` is a copy, so the
  // caller's file stays whole, and the offsets are read before the copy is cut.
  const Layout l(f);
  // compressBound gives the worst case, so the buffer has room for any outcome; compress2 then
  // sets packedSize to the bytes really used.
  uLongf packedSize = compressBound(text.size());
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
            text.size(), 9);
  packed.resize(packedSize);
  // Drops everything behind the block's eight size bytes. The header and index stay as they were,
  // so the new text must still begin with the indexed key and hold the same number of lines, or it
  // is refused for that reason instead.
  f.resize(l.firstBlock + 8);
  Put32(f, l.firstBlock, static_cast<std::uint32_t>(packed.size()));
  Put32(f, l.firstBlock + 4, size);
  return f + packed;
}

// The rows marked "planted" must open: they prove that the sound file and the rebuilt block are
// accepted, so a refusal in another row comes from its one change.
TEST(MedicalDictionary, RefusesHostileFiles) {
  TempProgramFolder folder;
  const std::string good = MakeDictionary(folder, kNineWords, 3);
  const std::string single = MakeDictionary(folder, "cell\t细胞\nheart\t心脏\n", 2);
  const Layout l(good);
  // The true text size of the first block; the rows that set it one lower and one higher check
  // that the inflated length must match exactly.
  const std::uint32_t firstSize = Layout::Le32(good, l.firstBlock + 4);
  // 8 + 9 = 17 bytes, the size given with it below.
  const std::string twoLines = "cell\t1\r\nheart\t2\r\n";
  struct Case {
    const char* label;
    // Builds the file only when its row runs. The lambdas refer to the locals above by reference,
    // so those must outlive the table.
    std::function<std::string()> make;
    int opened;
  };
  // Limits are tried one step beyond: 10 entries at 3 per block would need four blocks where the
  // index has three, an index size of 8 ends inside the first entry (1 + 5 + 4 bytes for aorta),
  // and 3 * 1025 + 1 is one byte more than three lines can fill. The rebuilt blocks state their
  // true sizes, so only their text can be the cause.
  const std::vector<Case> cases = {
      {"planted: the file as made opens", [&] { return good; }, 1},
      {"planted: the signature is not compared", [&] { auto f = good; f[0] = 'X'; return f; }, 1},
      {"planted: a block rebuilt whole opens", [&] { return WithFirstBlockText(single, twoLines, 17); }, 1},
      {"header text of 128 bytes", [&] { auto f = good; Put16(f, 16, 128); return f; }, 0},
      {"no entries", [&] { auto f = good; Put32(f, l.entriesAt, 0); return f; }, 0},
      {"one entry more than the lines", [&] { auto f = good; Put32(f, l.entriesAt, 10); return f; }, 0},
      {"no lines per block", [&] { auto f = good; Put16(f, l.perBlockAt, 0); return f; }, 0},
      {"501 lines per block", [&] { auto f = good; Put16(f, l.perBlockAt, 501); return f; }, 0},
      {"index larger than the file", [&] { auto f = good; Put32(f, l.indexSizeAt, 1u << 30); return f; }, 0},
      {"index cut short", [&] { auto f = good; Put32(f, l.indexSizeAt, 8); return f; }, 0},
      {"stored key of 129 bytes", [&] { auto f = good; f[l.indexAt] = char(129); return f; }, 0},
      {"block key not the first line", [&] { auto f = good; f[l.indexAt + 1] ^= 1; return f; }, 0},
      {"block offset past the end",
       [&] { auto f = good; Put32(f, l.indexAt + 1 + f[l.indexAt], 1u << 30); return f; }, 0},
      {"compressed size past the end", [&] { auto f = good; Put32(f, l.firstBlock, 1u << 30); return f; }, 0},
      {"text size over P lines of 1025", [&] { auto f = good; Put32(f, l.firstBlock + 4, 3 * 1025 + 1); return f; }, 0},
      {"block inflates past its size", [&] { auto f = good; Put32(f, l.firstBlock + 4, firstSize - 1); return f; }, 0},
      {"block inflates short of its size", [&] { auto f = good; Put32(f, l.firstBlock + 4, firstSize + 1); return f; }, 0},
      {"compressed bytes garbled", [&] { auto f = good; f[l.firstBlock + 12] ^= 0x55; return f; }, 0},
      {"truncated in the last block", [&] { return good.substr(0, good.size() - 3); }, 0},
      {"truncated in the header", [&] { return good.substr(0, 20); }, 0},
      {"empty file", [&] { return std::string(); }, 0},
      {"a line without a tab", [&] { return WithFirstBlockText(single, "cell\t1\r\nheart\r\n", 15); }, 0},
      {"a line of 1024 bytes",
       [&] { auto t = "cell\t1\r\nheart\t" + std::string(1018, 'x') + "\r\n"; return WithFirstBlockText(single, t, t.size()); }, 0},
      {"keys out of order", [&] { return WithFirstBlockText(single, "cell\t1\r\nbone\t2\r\n", 16); }, 0},
      {"text after the last line", [&] { return WithFirstBlockText(single, twoLines + "x", 18); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path path = folder.WriteFile("hostile.dic", c.make());
    // A new reader for each row, so that no dictionary opened by an earlier row is still held.
    MedicalDictionary dictionary;
    // A refused file must not touch the caller's header, which this value would reveal.
    std::string header = "kept";
    EXPECT_EQ(dictionary.OpenDictionary(path, header), c.opened);
    if (!c.opened) {
      EXPECT_EQ(header, "kept");
    }
  }
  MedicalDictionary dictionary;
  std::string header;
  EXPECT_EQ(dictionary.OpenDictionary(folder.Path() / "missing.dic", header), 0);
}

// Needs NewFol.dic in the build's program folder. The query's capitals differ from the stored key,
// so it also shows that the hit carries the key as stored.
TEST(MedicalDictionary, TheShippedDictionaryOpens) {
  MedicalDictionary dictionary;
  std::string header, line;
  ASSERT_EQ(dictionary.OpenDictionary(Folivex::Test::BuildProgramFolder() / "NewFol.dic", header), 1);
  ASSERT_EQ(dictionary.LookupDictionary("Blood Pressure", kExact, true), 1);
  EXPECT_GT(dictionary.ReadDictionaryHit(0, line), 0u);
  EXPECT_EQ(line, "blood pressure\t血压");
}

}  // namespace

namespace {

// Calls the generator directly because MakeDictionary expects it to succeed, and here most rows
// must fail.
TEST(MakeDictionary, RefusesWhatTheReaderCannotTake) {
  struct Case {
    const char* label;
    std::string words;
    std::string options;
    bool made;
  };
  // Sizes sit right at the limits: a key of 127 bytes passes and 128 fails, and 6 + 1018 makes a
  // line of 1024 bytes, one too many. The literal with \xA9 is split because the following "a"
  // would be read as another hex digit.
  const std::vector<Case> cases = {
      {"planted: a plain list is made", "heart\t心脏\n# a comment\n\nlung\t肺\r\n", "", true},
      {"a key of 127 bytes", std::string(127, 'k') + "\t长\n", "", true},
      {"a key of 128 bytes", std::string(128, 'k') + "\t长\n", "", false},
      {"a key outside ASCII", "h\xC3\xA9" "art\t心脏\n", "", false},
      {"a line without a tab", "heart\n", "", false},
      {"a line over 1023 bytes", "heart\t" + std::string(1018, 'x') + "\n", "", false},
      {"a meaning without a GBK form", "smile\t\xF0\x9F\x98\x80\n", "", false},
      {"an empty list", "# nothing\n", "", false},
      {"501 lines per block", "heart\t心脏\n", "--per-block 501", false},
      {"a header of 128 bytes", "heart\t心脏\n", "--header " + std::string(128, 'h'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh folder for each row, so no output of an earlier row is lying there.
    TempProgramFolder folder;
    const fs::path list = folder.WriteFile("words.txt", c.words);
    // The options are left unquoted so that the shell splits the switch from its value. Error
    // output is discarded, since refusals are expected.
    const std::string command = std::string("\"") + FOLIVEX_MAKE_DICTIONARY + "\" " + c.options + " \"" +
                                list.string() + "\" \"" + (folder.Path() / "made.dic").string() + "\" 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()) == 0, c.made);
  }
}

}  // namespace
