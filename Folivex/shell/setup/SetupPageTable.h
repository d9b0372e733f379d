#pragma once
// The pages of the settings window "设置", in the order of its list, and the
// frame commands that open it at a page. The list texts double as the names
// a caller passes to open the window at a page, compared exactly.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Variant.h"

namespace SetupPageTable {

enum Page : int {
  kNormalPage = 0,    // "常规"
  kProxyPage = 1,     // "代理设置"
  kFontPage = 2,      // "字体显示"
  kColorPage = 3,     // "颜色显示"
  kListPage = 4,      // "列表显示"
  kReadMarkPage = 5,  // "阅读标记设置"
  kFolderPage = 6,    // "文件夹显示"
  kPluginPage = 7,    // "插件"
  kUpdatePage = 8,    // "自动更新设置"
  kSearchPage = 9,    // "题录检索更新设置", made by the online search
  kPageCount = 10,
};

const char* PageName(int page);

// The page shown first: the entry whose text equals the start page exactly
// (case included); "常规" for anything else, a value that is not a text too.
int StartPageIndex(const Variant& startPage);

// The frame commands that open the window: 32903 "选项" at "常规", 1233
// "自动更新设置", 11169 "阅读标记设置" and 11171 "Word插件管理" at their pages.
bool IsSetupCommand(int commandId);
// The start page the command hands over; empty for "选项", which sets none.
std::string StartPageOfCommand(int commandId);

}  // namespace SetupPageTable
