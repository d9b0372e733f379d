// Writes a medical dictionary file ("NewFol.dic") from a word list: UTF-8
// lines of a key, a tab and its meaning (lines that are empty or begin with
// "#" are skipped). Keys are sorted ignoring case, written in blocks of P lines
// each deflated with zlib, behind the header and the block index; meanings are
// stored in GBK. The layout is described in README.md ("File formats").
//
// Usage: MakeDictionary [--per-block P] [--header TEXT] <words.txt> <output.dic>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "Platform/TextCodec.h"
#include "SRC/DictionaryFormat.h"

using namespace DictionaryFormat;

namespace {

struct Entry {
  std::string key;
  std::string meaning;  // GBK
};

// Appends v low byte first, whatever the byte order of the machine: 0x01020304 becomes the bytes
// 04 03 02 01. Put16 does the same with two bytes.
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "MakeDictionary: %s\n", why.c_str());
  return 1;
}

// Works whether char is signed or not: a byte of 0x80 or more is either negative and fails the
// first test, or large and fails the second. An empty key passes, so the caller has to refuse it
// first.
bool IsAsciiKey(const std::string& key) {
  return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

}  // namespace

int main(int argc, char** argv) {
  long perBlock = 100;
  std::string header = "Folivex medical dictionary";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--per-block") == 0 && i + 1 < argc)
      perBlock = std::strtol(argv[++i], nullptr, 10);
    else if (std::strcmp(argv[i], "--header") == 0 && i + 1 < argc)
      header = argv[++i];
    else
      files.emplace_back(argv[i]);
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: %s [--per-block P] [--header TEXT] <words.txt> <output.dic>\n", argv[0]);
    return 2;
  }
  // Text that is not a number gives 0 from strtol and is refused here too. The upper limit also
  // keeps the value within the 16 bits it gets in the header.
  if (perBlock < 1 || perBlock > static_cast<long>(kMaxLinesPerBlock)) return Fail("--per-block must be 1 to 500");
  auto headerGbk = Platform::FromUtf8(header, "GBK");
  if (!headerGbk || headerGbk->size() > kMaxHeaderText) return Fail("the header text must be at most 127 bytes of GBK");

  std::ifstream in(files[0], std::ios::binary);
  if (!in) return Fail("cannot read " + files[0]);
  std::vector<Entry> entries;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The file is read in binary, so the CR of a CRLF line is still there. It goes before the test
    // for an empty line, which would otherwise miss blank lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = files[0] + ":" + std::to_string(number) + ": ";
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) return Fail(where + "a key, a tab and a meaning expected");
    Entry e{line.substr(0, tab), {}};
    if (e.key.size() > kMaxKey || !IsAsciiKey(e.key)) return Fail(where + "keys are ASCII of at most 127 bytes");
    auto meaning = Platform::FromUtf8(std::string_view(line).substr(tab + 1), "GBK");
    if (!meaning) return Fail(where + "the meaning has no GBK form");
    e.meaning = std::move(*meaning);
    if (e.key.size() + 1 + e.meaning.size() > kMaxLine) return Fail(where + "a line is at most 1023 bytes");
    entries.push_back(std::move(e));
  }
  if (entries.empty()) return Fail("the word list is empty");
  // Keys that differ in case alone compare equal; the stable sort keeps them, and repeated keys,
  // in word list order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return CompareNoCase(a.key, b.key) < 0; });

  std::string index, data;
  // With 250 entries and 100 a block the ranges are 0-99, 100-199 and 200-249; std::min shortens
  // the last.
  for (std::size_t first = 0; first < entries.size(); first += static_cast<std::size_t>(perBlock)) {
    const std::size_t end = std::min(entries.size(), first + static_cast<std::size_t>(perBlock));
    std::string text;
    for (std::size_t i = first; i < end; ++i) text += entries[i].key + '\t' + entries[i].meaning + "\r\n";
    // compressBound gives room for the worst case; compress2 then puts the real length in
    // packedSize, and the resize cuts the rest off.
    uLongf packedSize = compressBound(text.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_BEST_COMPRESSION) != Z_OK)
      return Fail("zlib refused a block");
    packed.resize(packedSize);

    const std::string& key = entries[first].key;
    index.push_back(static_cast<char>(key.size()));
    index += ScrambleKey(key);
    // The offset counts from the start of the data part and is taken before the block is appended.
    // If the first block packs to 1200 bytes, the second gets 1208, because two 4-byte sizes stand
    // before the deflated bytes.
    Put32(index, static_cast<std::uint32_t>(data.size()));
    Put32(data, static_cast<std::uint32_t>(packed.size()));
    Put32(data, static_cast<std::uint32_t>(text.size()));
    data += packed;
  }

  std::string out(kSignature, kSignatureSize);
  Put32(out, 1);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint16_t>(headerGbk->size()));
  out += *headerGbk;
  Put32(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint16_t>(perBlock));
  Put32(out, static_cast<std::uint32_t>(index.size()));
  out += index;
  out += data;

  // Opened last, so a faulty word list leaves an old output file as it was. A failed open or write
  // leaves the stream in a failed state, which the one test after flush reports.
  std::ofstream file(files[1], std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file.flush()) return Fail("cannot write " + files[1]);
  return 0;
}
