#pragma once
// Registration of the feed engine, the shared library of the program folder
// that serves "Rss.RssManager" and "Rss.OPML". The register and unregister
// switches write and remove its class entries; start-up registers it once
// when it is installed but unknown (a program folder used in place), so that
// the feed database opens without a separate install step.

#include <filesystem>

// The feed engine's file in the program folder.
inline constexpr const char* kFeedEngineLibrary = "libRss.so";

// Runs the library's DllRegisterServer or DllUnregisterServer. False when
// the library is not installed or its entry failed (the reason is left as
// the thread's error info).
bool RegisterFeedEngine(const std::filesystem::path& programFolder, bool unregister);

// Registers the library when the class "Rss.RssManager" is unknown (or
// registered to a library file that no longer exists) and the library is
// there. True when it registered.
bool RegisterFeedEngineIfMissing(const std::filesystem::path& programFolder);
