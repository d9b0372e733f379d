#pragma once
// The user's settings files ("Config.xml", "userconfig.xml") against the
// shipped defaults. A file that no longer reads as XML would stop every start:
// its bytes are kept beside it under a name with the time, and the shipped
// defaults take its place; nothing else is touched. A missing file is laid
// from the defaults, and a file of an earlier version gains the keys a later
// one added, with the user's values kept.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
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

// The user's text with what the defaults have and it lacks added: missing
// attributes of an element, and missing child elements with all below them.
// Children pair up by name, the value of a "NAME" or "name" attribute and
// their order among the children alike in both; an element of the user's
// that the defaults do not have stays. nullopt when nothing is missing or
// either text does not read.
std::optional<std::string> MergeDefaults(std::string_view user, std::string_view defaults);

// Writes `defaults` where `file` is missing (creating its folder) and merges
// them into a readable one, writing only when a key was added. False when the
// file could not be written.
bool LayOrMergeDefaults(const std::filesystem::path& file, std::string_view defaults);

}  // namespace SettingsRescue
