#pragma once
// Runners of an engine call's long stretch (FolIO/EngineWork.h): the work
// runs on a worker behind a wait box over `owner`, which comes after half a
// second; work that can be ended gets "取消".
//
//   manage->ExportWith(&provider, database, ExportWaitBox(owner));

#include "FolIO/EngineWork.h"

class wxWindow;

// "正在导出题录，请稍候……", the bar showing how much of the file is written.
EngineWorkRunner ExportWaitBox(wxWindow* owner);
// "正在导入题录，请稍候……", then the count of the records imported so far.
EngineWorkRunner ImportWaitBox(wxWindow* owner);
