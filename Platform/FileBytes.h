#pragma once
// The whole content of a file, for the readers of settings, documents and
// pages. Nothing here throws: a name that is a folder, a device or a pipe,
// or a read that fails half-way (the standard streams throw for those),
// gives no content, as a missing file does.

#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

// The bytes of a regular file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

}  // namespace Platform
