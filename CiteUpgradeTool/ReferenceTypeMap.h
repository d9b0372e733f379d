#pragma once
// The record types of the old citation format, by their old numbers, mapped
// to the current type ids through "/Config/AllTypes/Type" (attributes
// `oldid` and `id`) of "PluginConfig.xml" in the program folder.
//
// The map is read on the first lookup that finds it empty and kept for the
// process; a file that cannot be loaded is reported to the failure handler
// and tried again at the next lookup.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The id of the old type number in `oldType`, or empty when there is none.
std::string LoadReferenceTypeMap(std::string_view oldType);

// Receives the text to show when "PluginConfig.xml" cannot be loaded; the
// window that shows it sets this, so that the converter stays window-free.
void SetReferenceTypeFailureHandler(std::function<void(const char* text)> handler);

// Forgets the map, so that the next lookup reads the file again.
void ResetReferenceTypeMap();

// An old type number: leading "0"s removed, then decimal digits ("000" is 0).
// Nullopt for a text that holds no number ("abc", ""), which maps to no type
// rather than to type 0.
std::optional<unsigned long> ParseOldTypeNumber(std::string_view text);
