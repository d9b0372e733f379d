#pragma once
// The literature list's commands that open a library tool: 5004 "查重/除重"
// (the duplicate search) and 5011 "更改分类标签" (the class labels of the
// selected rows). The list hands them its WM_COMMAND and
// WM_UPDATE_COMMAND_UI messages; the answer is 0 for every other command,
// which then goes on down the frame's chain.

#include "Platform/WindowMessages.h"

class CLIReportWnd;

namespace ListToolCommands {

LRESULT OnListMessage(CLIReportWnd& list, UINT message, WPARAM wParam);

}  // namespace ListToolCommands
