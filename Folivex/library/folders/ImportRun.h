#pragma once
// An import task run the way the import command runs it: reading and
// storing on a worker behind the import wait box (the running count and
// "取消", which leaves the database as it was), then the answer in the
// import's own box. The import command and a file handed to the running
// program (a second start, "open with") both go this way, so a handed file
// is told what a chosen one is: a cut file's account included.

#include <cstdint>
#include <string>

#include "Platform/ComBase.h"

class wxWindow;
struct IPluginTask;

struct ImportRun {
  HRESULT ran = S_OK;
  std::int32_t imported = 0;
  // The engine's account: its last error text after S_FALSE, the
  // failure's reason after a failure.
  std::string engineText;
};

// `owner` owns the engine's own windows; the wait box covers `waitOwner`.
ImportRun RunImportTask(IPluginTask* task, wxWindow* owner, wxWindow* waitOwner);
// The answer in the import's own box; nothing for an import the user
// cancelled.
void TellImport(const ImportRun& run, wxWindow* owner);
// RunImportTask, then the notice that records were stored (the folder tree
// and the list show them), then TellImport over `owner`: the road of an
// import that starts outside the folder tree.
void RunAndTellImport(IPluginTask* task, wxWindow* owner, wxWindow* waitOwner);
