#pragma once
// The per-user registration file of component classes: which CLSID has
// which ProgIDs and which library or program serves it. Servers write their
// entries when run with their register switch and remove them with the
// unregister switch; CClassRegistry reads it to find a class it does not
// serve itself.
//
// The file holds one section per class:
//
//   [{AB31FD94-2752-412B-9F40-45B5648C8B41}]
//   Name=RssManager Class
//   ProgID=Rss.RssManager.2
//   VersionIndependentProgID=Rss.RssManager
//   InprocServer=/opt/folivex/libRss.so
//   ThreadingModel=Both
//
// Changes are written to a new file that then replaces the old one, under a
// lock, so a reader never sees half a file and two registering programs do
// not lose each other's entries. Lines this code does not understand are
// kept as they are.

#include "Platform/ComBase.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct ClassEntry {
    CLSID clsid;
    std::string name;
    std::string progId;
    std::string versionIndependentProgId;
    std::string inprocServer; // full path of the shared library
    std::string localServer;  // full path of the program
    std::string threadingModel;
};

// FOLIVEX_CLASS_REGISTRY when set, else "folivex/classes.reg" in the user's
// configuration folder (BaseFolder: $XDG_CONFIG_HOME when it is absolute,
// else ~/.config).
std::filesystem::path ClassRegistrationFilePath();

// Adds the entry, replacing any earlier entry of its CLSID whole. Values may
// not hold line breaks (E_INVALIDARG). Failures to write give
// REGDB_E_WRITEREGDB with the reason as the thread's error info.
HRESULT RegisterClassEntry(const ClassEntry& entry);
// Removes the entry of the CLSID; S_OK also when there was none.
HRESULT UnregisterClassEntry(const CLSID& clsid);

std::optional<ClassEntry> FindClassEntry(const CLSID& clsid);
// By ProgID or version-independent ProgID, letter case ignored; the latest
// registration wins when two classes claim one.
std::optional<ClassEntry> FindClassEntryByProgId(std::string_view progId);
