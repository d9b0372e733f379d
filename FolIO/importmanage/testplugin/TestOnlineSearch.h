#pragma once
// The test plug-in's search windows, for the online-search pages' tests.
//
// The search form is a strategy box ("Strategy") and a 检索 button that
// fires DoSearch with the plug-in's site and its page kind (the update kind
// for a form made with updateTask), and a button that fires DoFinish with the
// form's task: "保存" ("Store") on an update-strategy form with the site as
// code, "添加到自动更新" ("AddToUpdate") on a search form with the high word
// 1. WM_PLUGIN_NEW_TASK empties the box; a task given to the form shows its
// strategy (its search setting's name). The result window lists the three fixed
// records with tick boxes ("Records") and an 导入 button: it asks its page for
// the folder (WM_PLUGIN_QUERY_FOLDER), imports the ticked records through the
// task and posts WM_PLUGIN_BUSY and WM_PLUGIN_IMPORTED.
//
// The task value "__TestPlugin__" of the form's task steers the searches
// started from it: "fail" fails the download (WM_PLUGIN_BUSY with lParam
// -1), "fail-why" too, saying why (kFailureText), "empty" imports nothing, "slow" lists the records from a thread of
// its own after a while, "nowindow" makes no result window. "__TestPlugin_Folder__" answers ImportSelected: a
// folder id is chosen (and remembered under the key), "cancel" cancels. A task
// without these values takes them from FOLIVEX_TEST_PLUGIN_STEER and
// FOLIVEX_TEST_PLUGIN_FOLDER; "empty" also makes ImportFromText import
// nothing (it imports the three records, the text as the first's remark).

#include "FolIO/plugin/IOnlineSearch.h"

// What a search steered "fail-why" says of its failure.
inline constexpr char kFailureText[] = "对不起，测试网站没有应答。请重试。";

// A new search object of the plug-in, with a reference for the caller, or
// null where the test wants the plug-in to give none. Each search file the
// plug-in is built with makes its own.
IOnlineSearch* NewTestOnlineSearch();
