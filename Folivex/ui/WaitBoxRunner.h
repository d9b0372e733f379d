#pragma once
// The runner of an engine call's long stretch (FolIO/EngineWork.h): the work
// runs on a worker behind a wait box over `owner`, which comes after half a
// second with `text`. Work that reports progress shows `progressText` of the
// count instead; work that can be ended gets "取消".
//
//   manage->ExportWith(&provider, database, WaitBoxRunner(owner, "正在导出题录，请稍候……"));

#include <cstdint>
#include <functional>
#include <string>

#include "FolIO/EngineWork.h"

class wxWindow;

EngineWorkRunner WaitBoxRunner(wxWindow* owner, std::string text,
                               std::function<std::string(std::int64_t done)> progressText = {});

// The boxes of the program's exports ("正在导出题录，请稍候……") and of its
// imports (with the count of the records imported so far).
EngineWorkRunner ExportWaitBox(wxWindow* owner);
EngineWorkRunner ImportWaitBox(wxWindow* owner);
