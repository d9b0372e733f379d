#pragma once
// The record update of the periodical plug-in: the record the user chose
// among the site's findings goes back to the caller, and the site's record
// links that the plug-in reads itself.

#include "FolIO/ILIRecord.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPluginTask.h"

#include <optional>
#include <string>

namespace Perioscan {

// The record update with the user after its search: the task lets the user
// pick one of the found records, which becomes the task's only finding
// ("SelectedRecordset") for the caller to merge into the record of
// "__PDF_UPDATE_ID__" (the list does, through the engine's UpdateFrom);
// without a pick the findings are empty. True when the user picked one.
bool HandBackChosenCandidate(IPluginTask* task, IIORecordset* found);

// The site's address ("PerioscanSite" of the service addresses).
std::string PeriodicalSiteAddress();
// Whether `url` is a record link of the site at `site`: http or https, the
// site's host or a host below it, a path that begins "/qk/" in any case.
bool IsPeriodicalRecordUrl(const std::string& url, const std::string& site);

} // namespace Perioscan
