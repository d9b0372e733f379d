/*
 * Finds who handles a command: first the window that owns its number range, then the frame, then
 * the application. IsEnabled and Execute follow this same order through the functions of a Chain.
 * RegisteredWindowChain fills in just the window functions, as messages to registered windows, and
 * leaves the others to its caller.
 */
#include "Folivex/shell/CommandRouting.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"

namespace CommandRouting {
namespace {

struct Range {
  int first;
  int last;
  int window;
};

// Both bounds are inclusive and the ranges do not overlap: 5099 goes to LIReportWnd, 5100 to
// EditHtmView, and 11207 to no window.
constexpr Range kRanges[] = {
    {5000, 5099, WindowNumbers::LIReportWnd},
    {5100, 5199, WindowNumbers::EditHtmView},
    {5200, 5299, WindowNumbers::LIFolderView},
    {5300, 5399, WindowNumbers::AnalyzeView},
    {11200, 11206, WindowNumbers::AppealListView},
};

// Lets a chain leave functions unset; a step without one yields `otherwise`, and the search moves
// on.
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

Chain RegisteredWindowChain() {
  Chain chain;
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
  const int window = TargetWindow(commandId);
  if (window != 0 && CallOr(chain.isRegistered, false, window)) {
    const LRESULT answer = CallOr(chain.askWindow, LRESULT{0}, window, commandId);
    // Any other answer means the window does not decide, so the frame is asked next.
    if (answer == kCommandEnabled || answer == kCommandDisabled) return answer == kCommandEnabled;
  }
  if (auto own = CallOr(chain.frameState, std::optional<bool>(), commandId)) return *own;
  if (auto application = CallOr(chain.applicationState, std::optional<bool>(), commandId)) return *application;
  return false;
}

bool Execute(int commandId, const Chain& chain) {
  const int window = TargetWindow(commandId);
  // A window that answers WM_COMMAND with zero has declined it, and the command passes on to the
  // frame.
  if (window != 0 && CallOr(chain.isRegistered, false, window) &&
      CallOr(chain.sendCommand, false, window, commandId))
    return true;
  if (CallOr(chain.frameExecute, false, commandId)) return true;
  return CallOr(chain.applicationExecute, false, commandId);
}

}  // namespace CommandRouting
