#include "Folivex/shell/setup/UpdateSchedule.h"

#include <cstring>

#include "Folivex/core/OperateConfig.h"

AuCfgEdit MarkUpdateDue(const std::filesystem::path& auCfg) {
  return EditAuCfgFile(auCfg, [](xmlDocPtr doc) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "AUTO_UPDATE") != 0) return false;
    xmlNodePtr set = root->children;
    while (set && !(set->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(set->name), "SET") == 0))
      set = set->next;
    if (!set) return false;
    xmlChar* old = xmlGetProp(set, BAD_CAST "LAST_UPDATE");
    const bool same = old && std::strcmp(reinterpret_cast<const char*>(old), kUpdateDueStamp) == 0;
    xmlFree(old);
    if (same) return false;
    xmlSetProp(set, BAD_CAST "LAST_UPDATE", BAD_CAST kUpdateDueStamp);
    return true;
  });
}

bool SaveUpdateSchedule(COperateConfig& config, const tagUpdateInfo& record, const std::filesystem::path& auCfg) {
  tagUpdateInfo stored;
  config.GetUpdateInfo(stored);
  if (record == stored) return false;
  config.SetUpdateInfo(record);
  MarkUpdateDue(auCfg);
  return true;
}
