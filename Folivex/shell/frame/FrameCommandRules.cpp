#include "Folivex/shell/frame/FrameCommandRules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "Folivex/core/WindowNumbers.h"

namespace FrameCommandRules {
namespace {

// Commands whose handler is there and that have no rule of their own.
constexpr std::array kAlwaysEnabled = {
    1257,   // 文献类型
    1258,   // 文献分析: handled, nothing to do
    1246,   // 云备份
    1417,   // 备份列表
    1267,   // 著录格式
    1268,   // 手稿模板
    3050,   // 软件推荐
    5200,   // 更多导入, when no folder tree takes it
    5307,   // statistics, when the statistics tree does not take it
    11019,  // PUBMED检索
    11020,  // CNKI检索
    11034,  // 中华医学会数字期刊检索
    32897,  // import filters
    32899,  // citation formats
    33251,  // 新手入门
    33254,  // Quillet微门户
    33262,  // banner link
    33272,  // 视频教程
    33274,  // 万方数据检索
    33296,  // Perioscan检索
    35001,  // quick-access list
};

constexpr std::array<std::pair<int, int>, 9> kToolbarToggles = {{
    {32870, 128},
    {32874, 136},
    {33212, 171},
    {33234, 220},
    {33247, 235},
    {33258, 236},
    {33260, 135},
    {33261, 228},
    {33263, 239},
}};

bool Ask(const std::function<bool()>& probe) { return probe && probe(); }

}  // namespace

int ToolbarOfToggle(int commandId) {
  for (const auto& [command, toolbar] : kToolbarToggles)
    if (command == commandId) return toolbar;
  return 0;
}

int JournalCommandWindow(int commandId) {
  if (commandId == 1334) return WindowNumbers::JourFirstDlg;
  if (commandId == 1335) return WindowNumbers::JournalFirstFolderView;
  return 0;
}

std::optional<bool> State(int commandId, const Probes& probes) {
  if (std::ranges::find(kAlwaysEnabled, commandId) != kAlwaysEnabled.end()) return true;
  if (ToolbarOfToggle(commandId) != 0) return true;
  switch (commandId) {
    case 1239:
    case 1240:
    case 1241: {
      const std::optional<bool> tree = probes.treeImportState ? probes.treeImportState(commandId) : std::nullopt;
      return tree.value_or(true);
    }
    case 1265:
    case 1266:
      return Ask(probes.wordChannelOpen);
    case 3044:
      return Ask(probes.canUndo);
    case 33252:
      return Ask(probes.clientProgramInstalled);
    case 33253:
      return Ask(probes.dictionaryInstalled);
    case 33800:
      return Ask(probes.journalSearchRegistered);
    case 1334:
      // Saving takes ticked articles: greyed over a notice in place of the list.
      return Ask(probes.journalPageShown) && Ask(probes.journalArticlesShown);
    case 1335:
      return Ask(probes.journalPageShown);
    case 33804:
      return Ask(probes.meshSearchRegistered);
    default:
      return std::nullopt;
  }
}

int SearchTargetFolder(int selectedFolder, const Variant* importPath) {
  if (selectedFolder != 0 && selectedFolder != 1 && selectedFolder != 5 && selectedFolder != 99) return selectedFolder;
  if (!importPath) return selectedFolder;
  switch (importPath->Type()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
      return static_cast<int>(importPath->IntValue());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      return static_cast<int>(importPath->UIntValue());
    default:
      return 0;
  }
}

}  // namespace FrameCommandRules
