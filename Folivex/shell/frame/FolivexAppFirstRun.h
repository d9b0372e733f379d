#pragma once
// The first start of an installation shows the guide instead of the splash.
// "userconfig.xml" remembers it: the element "FIRSTRUN" is added the first
// time, and its presence means the guide has been offered.

#include <filesystem>

namespace FolivexAppFirstRun {

// True once: when the file loads and has no "FIRSTRUN", the element is added
// with the text "0" and the file saved. A missing or unreadable file is no
// first run (the installation ships the file).
bool TakeFirstRun(const std::filesystem::path& userConfig);

}  // namespace FolivexAppFirstRun
