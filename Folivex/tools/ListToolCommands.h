#pragma once
// The literature list's commands that open a library tool: 5004 "查重/除重"
// (the duplicate search), 5011 "更改分类标签" (the class labels of the
// selected rows), 5006 "批量编辑" and 5007 "批量替换". The list hands them its WM_COMMAND and
// WM_UPDATE_COMMAND_UI messages; the answer is 0 for every other command,
// which then goes on down the frame's chain.

#include "Platform/WindowMessages.h"

class IToolList;

namespace ListToolCommands {

LRESULT OnListMessage(IToolList& list, UINT message, WPARAM wParam);

}  // namespace ListToolCommands
