/*
 * Links page numbers, page names and frame commands through one name table. A command becomes a
 * name in StartPageOfCommand, and StartPageIndex turns that name back into a page number.
 */
#include "Folivex/shell/setup/SetupPageTable.h"

#include <array>

#include "Folivex/ui/CommandIds.h"

namespace SetupPageTable {
namespace {

// Indexed by Page, so the order must follow the enum.
constexpr std::array<const char*, kPageCount> kNames = {
    "常规", "代理设置", "字体显示", "颜色显示", "列表显示", "阅读标记设置", "文件夹显示", "插件", "自动更新设置",
    "题录检索更新设置"};

}  // namespace

const char* PageName(int page) { return page >= 0 && page < kPageCount ? kNames[page] : ""; }

int StartPageIndex(const Variant& startPage) {
  // The type is checked first, so StringValue is only asked of a text.
  if (startPage.Type() != VT_BSTR) return kNormalPage;
  for (int page = 0; page < kPageCount; ++page)
    if (startPage.StringValue() == kNames[page]) return page;
  return kNormalPage;
}

bool IsSetupCommand(int commandId) {
  return commandId == CommandIds::kSettings || commandId == CommandIds::kAutoUpdateSettings ||
         commandId == CommandIds::kReadingMarkSettings || commandId == CommandIds::kWordAddinManager;
}

std::string StartPageOfCommand(int commandId) {
  switch (commandId) {
    case CommandIds::kAutoUpdateSettings: return kNames[kUpdatePage];
    case CommandIds::kReadingMarkSettings: return kNames[kReadMarkPage];
    case CommandIds::kWordAddinManager: return kNames[kPluginPage];
    // The empty name matches no entry, so StartPageIndex falls back to kNormalPage.
    default: return {};
  }
}

}  // namespace SetupPageTable
