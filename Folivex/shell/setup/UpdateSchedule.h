#pragma once
// Storing the schedule of the automatic update: a changed schedule goes into
// "Config.xml" (and to a running auto-update server) and makes an update due
// at once: the server marks its last run as none, or, when no server can be
// reached, its last run in "AuCfg.xml" is set to the zero date here.

#include <filesystem>

#include "Folivex/core/AuCfgFile.h"
#include "Folivex/core/ConfigSections.h"

class COperateConfig;

enum class ScheduleSave { kUnchanged, kSaved, kNotWritten };

// kUnchanged, touching nothing, when the record equals the stored one;
// kNotWritten, "AuCfg.xml" not marked, when Config.xml cannot be written. Throws
// what the configuration throws (a server that refuses the schedule or the
// mark) after the file was saved; the update is then not marked due.
ScheduleSave SaveUpdateSchedule(COperateConfig& config, const tagUpdateInfo& record,
                                const std::filesystem::path& auCfg);
