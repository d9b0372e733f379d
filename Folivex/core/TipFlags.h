#pragma once
// One-time tips: "userconfig.xml" in the program folder lists each tip with a
// "Clicked" flag; a tip the user has followed is marked so it is not offered
// again.

#include <string_view>

// Marks the tip as clicked when the file lists it with "Clicked" "FALSE";
// anything else (no file, no entry, another value) leaves the file untouched.
void MarkTipClicked(std::string_view tipName);
