#pragma once
// The reader of the medical dictionary files ("NewFol.dic"): a table of open
// dictionaries, each kept open with only its block index in memory, and the
// hits of the last lookup. A lookup finds the block by binary search over the
// block keys, inflates that block (and at most its neighbours) and searches
// its lines; the inflated text is dropped after use.
//
// Every length the file gives is checked when it is opened, every block is
// inflated once then, and a file that fails any check is refused, so that a
// lookup never reads past what the file holds. Keys are 8-bit text (ASCII in
// the files we write); meanings are GBK in the file and UTF-8 once read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MedicalDictionary {
 public:
  enum MatchKind { kExactMatch = 1, kPrefixMatch = 2 };
  static constexpr std::size_t kMaxDictionaries = 64;
  static constexpr std::size_t kMaxHits = 100;

  MedicalDictionary();
  ~MedicalDictionary();
  MedicalDictionary(const MedicalDictionary&) = delete;
  MedicalDictionary& operator=(const MedicalDictionary&) = delete;

  // 1 when the file was checked and added to the table; `headerText`
  // receives the file's header text. 0 when it cannot be read, fails a check
  // or the table is full.
  int OpenDictionary(const std::filesystem::path& path, std::string& headerText);

  // Replaces the hit list by the lines matching `query` in every open
  // dictionary and answers their number (at most 100). A query holding "?" or
  // "*" is a pattern: only with kExactMatch and not beginning with one.
  int LookupDictionary(std::string_view query, int kind, bool acceptAnyCase);

  // The line of hit `hit` without its CR LF, in UTF-8, and its length; 0 and
  // `line` unchanged when there is no such hit or its block no longer reads.
  std::size_t ReadDictionaryHit(int hit, std::string& line);

 private:
  struct Dictionary;
  struct Block;
  struct Hit {
    std::string key;
    std::size_t dictionary;
    std::uint32_t block;
    std::uint32_t offset;
  };

  bool ReadBlock(Dictionary& dictionary, std::uint32_t block, Block& out) const;
  bool CheckBlocks(Dictionary& dictionary) const;
  int FindBlock(const Dictionary& dictionary, std::string_view query, bool prefix) const;
  bool SearchBlock(std::size_t d, std::uint32_t block, std::string_view query, int kind, bool acceptAnyCase);
  void ScanPattern(std::size_t d, std::uint32_t block, std::string_view prefix, std::string_view pattern,
                   bool acceptAnyCase);
  bool AddHit(std::size_t d, std::uint32_t block, const Block& text, std::size_t line);

  std::vector<std::unique_ptr<Dictionary>> dictionaries_;
  std::vector<Hit> hits_;
};
