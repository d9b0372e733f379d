#pragma once
// The add-in file through which a word-processor host finds WordBridge64:
// $XDG_DATA_HOME/folivex/wordaddins/WordBridge64.WordAddin64.ini (a relative
// or no XDG_DATA_HOME: ~/.local/share/..., see Platform::BaseFolder), one section named by the ProgID with FriendlyName,
// Description, LoadBehavior 3 (load at start) and CommandLineSafe 1.

#include "Platform/ComBase.h"

#include <filesystem>

// Empty when the user has no home folder.
std::filesystem::path WordAddinFilePath();
// REGDB_E_WRITEREGDB when it cannot be written or removed.
HRESULT WriteWordAddinFile();
HRESULT RemoveWordAddinFile();
