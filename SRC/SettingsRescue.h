#pragma once
// A settings file of the program folder ("Config.xml", "userconfig.xml")
// that no longer reads as XML would stop every start. Its bytes are kept
// beside it under a name with the time, and the shipped defaults take its
// place; nothing else is touched.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

namespace SettingsRescue {

// The shipped text of "Config.xml" or "userconfig.xml", built into the
// program: a program folder that runs in place holds no other copy of it.
// Empty for any other name.
std::string_view ShippedDefaults(std::string_view fileName);

// When `file` exists and is not well-formed XML: copies it to
// "<name>.damaged-YYYYMMDD-HHMMSS" (local time of `now`, "-2", "-3" ... when
// taken) and writes `defaults` over it. Returns the kept copy; nullopt when
// the file reads, is missing, or could not be restored (then no copy is
// left and the file is as it was).
std::optional<std::filesystem::path> RestoreIfDamaged(const std::filesystem::path& file, std::string_view defaults,
                                                      std::chrono::system_clock::time_point now);

}  // namespace SettingsRescue
