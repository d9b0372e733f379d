#include "Folivex/shell/setup/UpdateSchedule.h"

#include "Folivex/core/OperateConfig.h"

bool SaveUpdateSchedule(COperateConfig& config, const tagUpdateInfo& record, const std::filesystem::path& auCfg) {
  tagUpdateInfo stored;
  config.GetUpdateInfo(stored);
  if (record == stored) return false;
  config.SetUpdateInfo(record);
  MarkUpdateDue(auCfg);
  return true;
}
