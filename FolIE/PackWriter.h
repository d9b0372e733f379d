#pragma once
// CPackWriter: writes a pack (a zip archive) into a file or into memory:
// create, add a file, add bytes, close. Entries are added in order and
// stored when the pack is closed; a pack that is not closed leaves no file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;

class CPackWriter {
 public:
  CPackWriter() = default;
  ~CPackWriter();
  CPackWriter(const CPackWriter&) = delete;
  CPackWriter& operator=(const CPackWriter&) = delete;

  // False when the file cannot be made; errno tells why.
  bool CreateFile(const std::filesystem::path& path);
  bool CreateInMemory();
  // The file is read when the pack is closed and must stay until then.
  bool AddFile(const std::string& entry, const std::filesystem::path& file);
  bool AddBytes(const std::string& entry, std::string_view bytes);
  // Completes the pack. For a pack in memory, `bytes` receives it.
  bool Close(std::vector<std::uint8_t>* bytes = nullptr);
  // Drops the pack: no file remains.
  void Discard();

 private:
  zip* archive_ = nullptr;
  zip_source* memory_ = nullptr;
};
