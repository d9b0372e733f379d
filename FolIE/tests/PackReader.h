#pragma once
// The entries of a pack the capture wrote, read back with libzip for the
// tests' comparisons.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Folivex::Test {

using PackEntries = std::map<std::string, std::string>;

PackEntries ReadPack(const std::filesystem::path& path);
PackEntries ReadPack(const std::vector<unsigned char>& bytes);

}  // namespace Folivex::Test
