#include "Folivex/ui/CommandRouting.h"

#include <vector>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"

namespace CommandRouting {
namespace {

struct Range {
  int first;
  int last;
  int window;
};

constexpr Range kRanges[] = {
    {5000, 5099, WindowNumbers::LIReportWnd},
    {5100, 5199, WindowNumbers::EditHtmView},
    {5200, 5299, WindowNumbers::LIFolderView},
    {5300, 5399, WindowNumbers::AnalyzeView},
    {11200, 11206, WindowNumbers::AppealListView},
    {1228, 1232, WindowNumbers::LISearchFolderView},
};

int activeView = 0;
std::uint64_t stateGeneration = 1;

// The windows asked in turn: the active view, then the range owner when it is
// another window; each only while something is registered under it.
std::vector<int> WindowsInOrder(int commandId, const Chain& chain) {
  std::vector<int> windows;
  const int active = chain.activeView ? chain.activeView() : 0;
  const int owner = TargetWindow(commandId);
  for (int window : {active, owner == active ? 0 : owner})
    if (window != 0 && chain.isRegistered && chain.isRegistered(window)) windows.push_back(window);
  return windows;
}

template <typename Result, typename Function, typename... Args>
Result CallOr(const Function& function, Result otherwise, Args... args) {
  return function ? function(args...) : otherwise;
}

}  // namespace

int TargetWindow(int commandId) {
  for (const Range& range : kRanges)
    if (commandId >= range.first && commandId <= range.last) return range.window;
  return 0;
}

void NoteActiveView(int window) {
  if (window == activeView) return;
  activeView = window;
  StatesChanged();
}

int ActiveView() { return activeView; }

Chain RegisteredWindowChain() {
  Chain chain;
  chain.activeView = [] { return ActiveView(); };
  chain.isRegistered = [](int window) { return static_cast<bool>(GetRegisteredWindow(window)); };
  chain.askWindow = [](int window, int commandId) {
    return SendMessage(GetRegisteredWindow(window), WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(commandId));
  };
  chain.sendCommand = [](int window, int commandId) {
    return SendMessage(GetRegisteredWindow(window), WM_COMMAND, static_cast<WPARAM>(commandId)) != 0;
  };
  return chain;
}

bool IsEnabled(int commandId, const Chain& chain) {
  for (int window : WindowsInOrder(commandId, chain)) {
    const LRESULT answer = CallOr(chain.askWindow, LRESULT{0}, window, commandId);
    if (answer == kCommandEnabled || answer == kCommandDisabled) return answer == kCommandEnabled;
  }
  if (auto own = CallOr(chain.frameState, std::optional<bool>(), commandId)) return *own;
  if (auto application = CallOr(chain.applicationState, std::optional<bool>(), commandId)) return *application;
  return false;
}

namespace {

bool Carry(int commandId, const Chain& chain) {
  for (int window : WindowsInOrder(commandId, chain))
    if (CallOr(chain.sendCommand, false, window, commandId)) return true;
  if (CallOr(chain.frameExecute, false, commandId)) return true;
  return CallOr(chain.applicationExecute, false, commandId);
}

}  // namespace

bool Execute(int commandId, const Chain& chain) {
  const bool carried = Carry(commandId, chain);
  StatesChanged();
  return carried;
}

std::uint64_t StateGeneration() { return stateGeneration; }

void StatesChanged() { ++stateGeneration; }

}  // namespace CommandRouting
