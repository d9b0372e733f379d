#pragma once
// How the main frame finds the owner of a command.
//
// A ribbon command goes first to the frame's active view: the registered
// view that last had the focus (the literature list, the folder tree, the
// feed views), which may take any command it knows, such as copy or delete.
// When it does not take the command, the command goes to the registered
// window that owns its id range (the literature list, the record editor, the folder tree, the
// statistics tree, the full-text request list), then to the frame's own
// table, then to the application's. Enabling follows the same order, so the
// owning window decides about its commands; while it is not registered
// (its subsystem is not there, or not created yet), or does not take a
// command, that command falls through to tables that do not have it and
// stays disabled: no button is enabled that nobody carries out.
//
// The windows answer through the window-message layer: WM_COMMAND carries
// out command wParam (1 when done, 0 to let the frame's table have it), and
// WM_UPDATE_COMMAND_UI asks whether command wParam is enabled.

#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/WindowMessages.h"

// Below WM_USER, so that it never meets the program's private numbers. A
// window answers kCommandEnabled or kCommandDisabled for the commands it
// takes, and 0 for the others, which then go on down the chain.
constexpr UINT WM_UPDATE_COMMAND_UI = 0x0363;
inline constexpr LRESULT kCommandEnabled = 1;
inline constexpr LRESULT kCommandDisabled = 2;
// lParam of WM_UPDATE_COMMAND_UI from a window that asks whether another one
// is on the screen to act on the command now: a hidden window answers 0.
inline constexpr LPARAM kAskWhileShown = 1;

namespace CommandRouting {

// The window number (WindowNumbers.h) that owns the command's id range; 0
// for a command no window owns.
int TargetWindow(int commandId);

// The active view. A view calls NoteActiveView with its window number when
// it takes the focus; the number stays until another view takes the focus,
// and is skipped while nothing is registered under it. 0 when no view has
// had the focus yet. User-interface thread only.
void NoteActiveView(int window);
int ActiveView();

// The links of the chain. For the frame and the application: whether the
// command is enabled, nullopt when the command is not in their table; and
// carrying it out, false when it is not theirs.
struct Chain {
  // The window number of the active view, 0 for none.
  std::function<int()> activeView;
  std::function<bool(int window)> isRegistered;
  std::function<LRESULT(int window, int commandId)> askWindow;
  std::function<bool(int window, int commandId)> sendCommand;
  std::function<std::optional<bool>(int commandId)> frameState;
  std::function<bool(int commandId)> frameExecute;
  std::function<std::optional<bool>(int commandId)> applicationState;
  std::function<bool(int commandId)> applicationExecute;
};

// The live windows of the process and the active view noted above, asked
// through the message layer; the frame and application links are left to
// the caller.
Chain RegisteredWindowChain();

bool IsEnabled(int commandId, const Chain& chain);
// False when nobody carried the command out. A command carried out may have
// changed any command's state (StatesChanged).
bool Execute(int commandId, const Chain& chain);

// Whether states asked before may have changed since. What a command's
// state depends on (a selection, the focus, the clipboard, the database,
// the record page's report, a task's end) changes only as an event
// arrives: CommandStateWatch (CommandStateWatch.h) counts such events, and
// a command carried out counts. A state worked out under one generation
// may be kept until the next, so that an idle program asks no window, no
// database and no page. User-interface thread only.
std::uint64_t StateGeneration();
void StatesChanged();

}  // namespace CommandRouting
