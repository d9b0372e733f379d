#pragma once
// File access shared by the profile store and the private-profile INI files.
// Both rewrite a whole small file for every change; a crash or a full disk in
// the middle must leave the old file, never half of the new one.

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform::ProfileFile {

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
};

ReadResult ReadBytes(const std::filesystem::path& file);

// Writes the bytes to a temporary file beside `file`, flushes it to disk and
// renames it over `file`. An existing file keeps its permissions. The folder
// must exist. False when anything failed; `file` is then unchanged.
bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace Platform::ProfileFile
