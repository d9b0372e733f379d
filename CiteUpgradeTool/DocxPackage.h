#pragma once
// CDocxPackage: the zip package of a word-processor document as the upgrade
// tool reads and writes it. Only the main story ("word/document.xml") is ever
// unpacked; every other part is carried over as its packed bytes, in its
// place, so what the converter did not touch comes out byte for byte.
//
// Open looks at the file's first bytes and the zip's end record before
// anything else, so that a file of any size that is no document is refused
// at once; the archive is then read from the file, part by part, never as a
// whole copy in memory. The package keeps the file open: the copy written
// later is made from that very file, which a save in place replaces by a
// new one without touching it, and a file changed in place meanwhile is
// not copied, so the copy never mixes two states.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class CDocxPackage {
 public:
  enum class OpenResult {
    kOk,
    kUnreadable,   // missing or unreadable
    kNotPackage,   // not a zip, or a zip cut short
    kTooLarge,     // the file or its main story beyond the limits below
    kUnsafeNames,  // entry names that would leave the package's folder
    kDamaged,      // the main story's packed bytes do not unpack
    kBinaryDoc,    // the word processor's binary format, which is no package
    kNoDocument,   // a zip without a main story
  };

  // A package larger than this is not read: documents keep their pictures in
  // other parts, so only a broken or hostile file gets near it.
  static constexpr std::size_t kMaxPackageSize = std::size_t{1} << 30;
  // The main story is the text with its markup; a zip bomb aimed at it
  // stops here instead of filling the memory.
  static constexpr std::size_t kMaxMainPartSize = std::size_t{64} << 20;

  CDocxPackage() = default;
  ~CDocxPackage();
  CDocxPackage(const CDocxPackage&) = delete;
  CDocxPackage& operator=(const CDocxPackage&) = delete;

  OpenResult Open(const std::filesystem::path& path);

  // The main story's bytes as read.
  const std::string& MainPart() const { return mainPart_; }

  // Writes the package to `target`, with the main story replaced by
  // `mainPart` when one is given, else as the very bytes read. The file is
  // written beside the target under a temporary name and renamed over it,
  // so the target is either the old file or the whole new one, with the
  // old one's permissions. False on failure, when nothing but the old
  // target is left, and when the opened file was changed since Open.
  bool SaveAs(const std::filesystem::path& target, const std::optional<std::string>& mainPart) const;

 private:
  void Close();

  // The opened file, its size and its last change at Open.
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::int64_t changedSeconds_ = 0;
  std::int64_t changedNanoseconds_ = 0;
  std::string mainPart_;
  std::size_t mainIndex_ = 0;
};
