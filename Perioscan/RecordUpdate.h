#pragma once
// The record update of the periodical plug-in: a local record takes over
// what a record fetched from the site says (MergeFetchedRecord), and the
// site's record links that the plug-in reads itself.

#include "FolIO/ILIRecord.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPluginTask.h"

#include <optional>
#include <string>

namespace Perioscan {

// Copies every non-empty text of `fetched` that differs from the local
// value into `local` (not saved), clearing a field's formatted companion
// first; the record's own bookkeeping is never copied. The number of fields
// changed; 0 for a null record.
int MergeFetchedRecord(ILIRecord* local, IIORecord* fetched);

// The LIID of "__PDF_UPDATE_ID__": a whole decimal number that fits a LIID,
// as text or as an integer value; nothing otherwise.
std::optional<std::int32_t> UpdateRecordIdOf(IPluginTask* task);

// The record update with the user after its search: the task lets the user
// pick one of the found records, which is merged into the local record of
// "__PDF_UPDATE_ID__"; the record is saved when something changed. True
// when it was.
bool MergeChosenCandidate(IPluginTask* task, IIORecordset* found);

// The site's address ("PerioscanSite" of the service addresses).
std::string PeriodicalSiteAddress();
// Whether `url` is a record link of the site at `site`: http or https, the
// site's host or a host below it, a path that begins "/qk/" in any case.
bool IsPeriodicalRecordUrl(const std::string& url, const std::string& site);

} // namespace Perioscan
