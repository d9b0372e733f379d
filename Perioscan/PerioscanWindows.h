#pragma once
// The search's windows in a program with a window system: the embedded
// search form and the result list inside the online-search page, the
// record-update form, its wait box and the message boxes.

#include "Perioscan/SearchWindows.h"

namespace Perioscan {

// Makes these the windows of every new search of this library; a process
// without a window system gets none.
void InstallSearchWindows();

std::unique_ptr<ISearchWindows> MakePerioscanWindows(PerioscanSearch& search);

} // namespace Perioscan
