#pragma once
// File access shared by the profile store and the private-profile INI files.
// Both rewrite a whole small file for every change (ReplaceFileAtomically in
// Platform/AtomicFile.h); a crash or a full disk in
// the middle must leave the old file, never half of the new one.

#include <filesystem>
#include <string>

namespace Platform::ProfileFile {

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;
};

ReadResult ReadBytes(const std::filesystem::path& file);

}  // namespace Platform::ProfileFile
