#pragma once
// The commands the literature list carries out: its ribbon buttons (in the
// range 5000-5099 and the shared editing ids), the keys and the items of its
// context menus. Menus and stored quick-access lists name them by number, so
// a number keeps its meaning for good.

namespace ListCommandIds {

// --- navigation and selection ------------------------------------------------
inline constexpr int kSelectAll = 57642;         // 全选
inline constexpr int kInvertSelection = 33203;   // 反向选择
inline constexpr int kFirstRecord = 33016;       // 第一条
inline constexpr int kLastRecord = 32938;        // 最后一条
inline constexpr int kPreviousRecord = 33017;    // 上一条
inline constexpr int kNextRecord = 32937;        // 下一条

// --- editing: the ribbon's ids, and the menu ids without a state ---------------
inline constexpr int kCopy = 3042;
inline constexpr int kCut = 3043;
inline constexpr int kPaste = 3045;
inline constexpr int kDelete = 3046;
inline constexpr int kMenuCut = 57635;
inline constexpr int kMenuCopy = 57634;
inline constexpr int kMenuPaste = 57637;
inline constexpr int kMenuDelete = 32863;
inline constexpr int kDeleteFromAllFolders = 33276;  // 从所有文件夹删除
inline constexpr int kRestore = 33244;               // 还原
inline constexpr int kEmptyRecycleBin = 57632;       // 清空回收站

// --- marks and filing ------------------------------------------------------
inline constexpr int kMarkEssence = 33031;     // 精华
inline constexpr int kMarkRead = 33034;        // 已读
inline constexpr int kMarkUnread = 33044;      // 未读
inline constexpr int kCustomMarkFirst = 11028;  // 自定义标记一 .. 五
inline constexpr int kCustomMarkLast = 11032;
inline constexpr int kClearCustomMarks = 11170;  // 清除自定义标记
inline constexpr int kCustomMarksButton = 1244;  // the ribbon's drop-down of the marks
inline constexpr int kFavourite = 33032;         // 收藏
inline constexpr int kCancelFavourite = 33045;   // 取消收藏
inline constexpr int kLinkToFolder = 11017;      // 链接到文件夹
inline constexpr int kMoveToFolder = 11018;      // 移动到文件夹
inline constexpr int kNewRecord = 5000;          // 新建
// Entry i of the context menu's type popup: template i.
inline constexpr int kTypeFirst = 30000;
inline constexpr int kTypeLast = 30999;

// --- work handed to other windows -----------------------------------------------
inline constexpr int kImport = 5200;             // 导入 (the folder tree's)
inline constexpr int kExport = 5201;             // 导出
inline constexpr int kInsertFulltext = 5003;     // 插入全文 (the page frame's)
inline constexpr int kFindReplace = 5008;        // 查找/替换 (the record editor's)
inline constexpr int kAutoUpdate = 33291;        // 自动更新
inline constexpr int kAnalyzeExport = 5300;      // the statistics view's export

// --- full texts, record updates, citations ---------------------------------------
inline constexpr int kFulltextRequest = 5001;       // 全文求助
inline constexpr int kMenuFulltextRequest = 33229;  // 全文求助 (string table)
inline constexpr int kDownloadFulltext = 5002;      // 下载全文
inline constexpr int kPdfUpdate = 33282;            // PDF智能更新
inline constexpr int kPubMedUpdate = 33292;         // PubMed手动更新
inline constexpr int kCnkiUpdate = 33293;           // CNKI手动更新
inline constexpr int kWanfangUpdate = 33294;        // 万方手动更新
inline constexpr int kPerioscanUpdate = 33295;      // Perioscan手动更新
inline constexpr int kInsertCitations = 33202;      // 插入选中的引文

// --- order and output --------------------------------------------------------------
inline constexpr int kAdvancedSort = 5005;  // 排序 / 高级排序
inline constexpr int kPrint = 57607;        // 打印

}  // namespace ListCommandIds
