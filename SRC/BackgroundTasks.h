#pragma once
// The background tasks the main frame owns, and the messages that start,
// finish and stop them. Workers, dialogs and the task tip reach the frame
// (window 9) only through these numbers, so they cannot change.

#include "Platform/WindowMessages.h"

// Task kinds, each a bit.
enum BackgroundTaskKind : int {
  kTaskFulltextDownload = 1,
  kTaskRecordUpdate = 2,
  kTaskBackupUpload = 4,
  kTaskBackupDownload = 8,
};

// Task starters, to the main frame: wParam the kind; lParam points to the
// sender's std::vector<std::int32_t> of record ids (kinds 1 and 2, sent, so
// it lives for the call) or is 0 (kinds 4 and 8).
constexpr UINT WM_TASK_STARTED = WM_USER + 179;
// Workers, to the main frame (posted): wParam the kind; lParam the result
// (the result list for kind 2, negative on failure for kinds 4 and 8, 0 for 1).
constexpr UINT WM_TASK_FINISHED = WM_USER + 180;
// The task tip, to the main frame (posted): wParam the kind to stop.
constexpr UINT WM_TASK_STOP = WM_USER + 181;
