#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"

#include <strings.h>

namespace AutoUpdateTables {
namespace {

struct Site {
  int taskCode;
  int branch;
  int site;
  const char* pluginId;
};

constexpr Site kSites[] = {
    {kPubMedTask, kPubMedBranch, 1, "{1B1599E9-53A9-49fa-923A-090C190123F1}"},
    {kCnkiTask, kCnkiBranch, 2, "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}"},
    {kWanfangTask, kWanfangBranch, 3, "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}"},
};

const Site* SiteOfCode(int code) {
  for (const Site& site : kSites)
    if (site.taskCode == code || site.branch == code) return &site;
  return nullptr;
}

}  // namespace

int TaskCodeOfType(const std::string& type) {
  for (const Site& site : kSites)
    if (strcasecmp(type.c_str(), site.pluginId) == 0) return site.taskCode;
  return 0;
}

int TaskCodeOfNode(int code) {
  const Site* site = SiteOfCode(code);
  return site ? site->taskCode : 0;
}

int BranchOfTaskCode(int taskCode) {
  const Site* site = IsTaskCode(taskCode) ? SiteOfCode(taskCode) : nullptr;
  return site ? site->branch : 0;
}

int SiteOfTaskCode(int taskCode) {
  const Site* site = IsTaskCode(taskCode) ? SiteOfCode(taskCode) : nullptr;
  return site ? site->site : 0;
}

int TaskCodeOfSite(int site) {
  for (const Site& each : kSites)
    if (each.site == site) return each.taskCode;
  return 0;
}

std::string PluginIdOfTaskCode(int taskCode) {
  const Site* site = IsTaskCode(taskCode) ? SiteOfCode(taskCode) : nullptr;
  return site ? site->pluginId : "";
}

int TaskImageOfRunState(std::int32_t runState) {
  switch (runState) {
    case 2:
      return kWaitingImage;
    case 3:
      return kRunningImage;
    default:
      return kIdleImage;
  }
}

int TaskImageOfChangeState(std::int32_t state, int current) {
  switch (state) {
    case 1:
      return kWaitingImage;
    case 2:
      return kRunningImage;
    case 3:
      return kIdleImage;
    default:
      return current;
  }
}

bool CommandEnabled(int command, const NodeFacts& facts) {
  switch (command) {
    case 1228:
      return facts.selected && facts.code > kAutoUpdateRoot;
    case 1229:
    case 1230:
      return facts.selected && IsTaskCode(facts.code);
    case 1231:
    case 1232:
      if (!facts.selected || facts.code <= kAutoUpdateRoot) return false;
      if (!IsTaskCode(facts.code)) return !facts.withoutTasks;
      return (facts.image == kIdleImage) == (command == 1231);
    case 33713:
    case 33267:
      if (!IsTaskCode(facts.mapCode)) return !facts.withoutTasks;
      if (!facts.serverPresent) return false;
      return (facts.runState == 1) == (command == 33713);
    default:
      return true;
  }
}

bool IsIdList(const std::string& text) {
  if (text.empty()) return false;
  bool digitBefore = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else if (c == ',' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  return digitBefore;
}

}  // namespace AutoUpdateTables
