#include "Folivex/shell/setup/UpdateSchedule.h"

#include "Folivex/core/OperateConfig.h"

ScheduleSave SaveUpdateSchedule(COperateConfig& config, const tagUpdateInfo& record,
                                const std::filesystem::path& auCfg) {
  tagUpdateInfo stored;
  config.GetUpdateInfo(stored);
  const bool changed = !(record == stored);
  // An unchanged record is written again when an earlier write failed.
  if (!config.SetUpdateInfo(record)) return ScheduleSave::kNotWritten;
  if (!changed) return ScheduleSave::kUnchanged;
  config.MarkUpdateDue(auCfg);
  return ScheduleSave::kSaved;
}
