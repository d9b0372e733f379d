#pragma once
// The main window's view state in "userconfig.xml" (one file per
// installation, beside the program): the ribbon tab that was current
// ("TABRIBBONID"), the quick-access controls ("SETUP/QuickAccessControl",
// one "ControlID" child per command id, in bar order) and whether the
// literature page showed its second record tab ("LITERATURESHOW").
//
// The installation's file decides what is kept: the quick-access list and
// "LITERATURESHOW" are written only where the file already has them, and a
// file that does not load is not written at all.

#include <filesystem>
#include <vector>

namespace MainFrameViewState {

struct Stored {
  // 0 when none is stored.
  int tabId = 0;
  std::vector<int> quickAccess;
};

// A missing or unreadable file gives the empty state.
Stored Load(const std::filesystem::path& file);

// False, writing nothing, when the file does not load or cannot be saved.
bool Save(const std::filesystem::path& file, int tabId, const std::vector<int>& quickAccess,
          bool literatureShowsSecondTab);

}  // namespace MainFrameViewState
