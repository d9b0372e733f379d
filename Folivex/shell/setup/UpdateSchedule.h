#pragma once
// Storing the schedule of the automatic update: a changed schedule goes into
// "Config.xml" (and to a running auto-update server) and makes an update due
// at once by setting the server's last run, in "AuCfg.xml", to the zero date.

#include <filesystem>

#include "Folivex/core/AuCfgFile.h"
#include "Folivex/core/ConfigSections.h"

class COperateConfig;

// The zero date of the server's time stamps: a last run then makes the next
// one due at once.
inline constexpr const char* kUpdateDueStamp = "1899-12-30 00:00:00";

// Sets AUTO_UPDATE/SET/@LAST_UPDATE; a file without those elements, or one
// that holds the stamp already, is left alone.
AuCfgEdit MarkUpdateDue(const std::filesystem::path& auCfg);

// False, touching nothing, when the record equals the stored one. Throws
// what the configuration throws (a server that refuses the schedule) after
// the file was saved; "AuCfg.xml" is then not marked.
bool SaveUpdateSchedule(COperateConfig& config, const tagUpdateInfo& record, const std::filesystem::path& auCfg);
