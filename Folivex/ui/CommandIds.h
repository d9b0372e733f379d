#pragma once
// The command ids of the main window: its ribbon buttons, drop-down items and
// quick-access controls. userconfig.xml stores the quick-access controls by
// these numbers ("SETUP/QuickAccessControl"), and the windows that take
// routed commands are found by the range an id falls in (CommandRouting.h),
// so an id keeps its number for good.
//
// Ranges routed to other windows first: 5000-5099 the literature list,
// 5100-5199 the record editor, 5200-5299 the folder tree, 5300-5399 the
// statistics tree, 11200-11206 the full-text request list.

namespace CommandIds {

// --- the colour themes of the "系统风格" menu: the id is the theme number ---
inline constexpr int kThemeFirst = 1;
inline constexpr int kThemeLast = 8;

// --- tab 11 "文献管理" -------------------------------------------------------
inline constexpr int kNewRecord = 5000;             // 新建: a new record in the list
inline constexpr int kDelete = 3046;                // 删除
inline constexpr int kSaveRecord = 5100;            // 保存: the record editor saves
inline constexpr int kCopy = 3042;                  // 复制
inline constexpr int kCut = 3043;                   // 剪切
inline constexpr int kUndo = 3044;                  // 撤消: replays the frame's undo record
inline constexpr int kPaste = 3045;                 // 粘贴
inline constexpr int kImportPdf = 1239;             // PDF导入
inline constexpr int kImportDoc = 1240;             // DOC导入
inline constexpr int kImportRal = 1241;             // RAL导入
inline constexpr int kImportMore = 5200;            // 更多导入: the folder tree's import
inline constexpr int kExport = 5201;                // 导出: the folder tree's export
inline constexpr int kImportFilters = 32897;        // option button of the group "导入导出"
inline constexpr int kCustomMarks = 1244;           // 自定义标记 (a drop-down)
inline constexpr int kCustomMarkFirst = 11028;      // the five custom marks, 11028-11032
inline constexpr int kCustomMarkLast = 11032;
inline constexpr int kReadingMarkSettings = 11169;  // 阅读标记设置
inline constexpr int kClearCustomMarks = 11170;     // 清除自定义标记
inline constexpr int kClassLabels = 5011;           // 分类标签: the list decides by its selection
inline constexpr int kFulltextRequest = 5001;       // 全文求助
inline constexpr int kDownloadFulltext = 5002;      // 下载全文
inline constexpr int kInsertFulltext = 5003;        // 插入全文
inline constexpr int kToggleAdvancedGroups = 1302;  // ">>" / "<<": shows or hides the last three groups
inline constexpr int kCloudBackup = 1246;           // 云备份
inline constexpr int kBackupList = 1417;            // 备份列表
inline constexpr int kLiteratureTypes = 1257;       // 文献类型
inline constexpr int kFindDuplicates = 5004;        // 查重除重
inline constexpr int kAdvancedSort = 5005;          // 高级排序
inline constexpr int kBatchEdit = 5006;             // 批量编辑 (drop-down of 5008)
inline constexpr int kBatchReplace = 5007;          // 批量替换 (drop-down of 5008)
inline constexpr int kFindReplace = 5008;           // 查找/替换 (a split button)
inline constexpr int kAdvancedSearch = 1264;        // 高级检索
inline constexpr int kLinkTo = 11017;               // 链接到
inline constexpr int kMoveTo = 11018;               // 移动到
inline constexpr int kNewDatabase = 5202;           // 新建数据库
inline constexpr int kOpenDatabase = 5203;          // 打开数据库 (a split button: the recent databases)
inline constexpr int kCompactDatabase = 5204;       // 压缩数据库
inline constexpr int kSetPassword = 5205;           // 设置密码

// --- tab 12 "文献检索" -------------------------------------------------------
inline constexpr int kAutoUpdateNew = 1228;         // 新建
inline constexpr int kAutoUpdateEdit = 1229;        // 编辑
inline constexpr int kAutoUpdateDelete = 1230;      // 删除
inline constexpr int kAutoUpdateRunNow = 1231;      // 立即更新
inline constexpr int kAutoUpdateStop = 1232;        // 停止更新
inline constexpr int kAutoUpdateSettings = 1233;    // 自动更新设置
inline constexpr int kJournalSearch = 33800;        // 期刊检索
inline constexpr int kMeshSearch = 33804;           // MeSH检索

// --- tab 13 "论文写作" -------------------------------------------------------
inline constexpr int kReturnToWord = 1265;          // 返回Word
inline constexpr int kInsertSelectedCitations = 1266;  // 插入选中题录
inline constexpr int kCitationFormats = 1267;       // 著录格式
inline constexpr int kManuscriptTemplates = 1268;   // 手稿模板
inline constexpr int kWordAddinManager = 11171;     // Word插件管理

// --- tab 14 "文献分析": the statistics tree takes them --------------------
inline constexpr int kAnalyzeExport = 5300;         // 导出
inline constexpr int kAnalyzeSettings = 5301;       // 设置
inline constexpr int kAnalyzeClassLabels = 5302;    // 分类标签
inline constexpr int kAnalyzeBasic = 5303;          // 基本分析
inline constexpr int kAnalyzeCustomMarks = 5304;    // 自定义标记
inline constexpr int kAnalyzeSelectRecords = 5305;  // 选择文献
inline constexpr int kAnalyzeSecondary = 5306;      // 二次分析

// --- tab 15 "全文求助": the full-text request list takes them -------------
inline constexpr int kAppealFromLibrary = 11200;    // 库中文献求助
inline constexpr int kAppealByHand = 11201;         // 手工填写
inline constexpr int kAppealRefresh = 11202;        // 刷新
inline constexpr int kAppealFetch = 11203;          // 取回全文
inline constexpr int kAppealOpen = 11204;           // 打开全文
inline constexpr int kAppealCancel = 11205;         // 取消求助
inline constexpr int kAppealDelete = 11206;         // 删除记录

// --- tab 16 "期刊抢先读" -----------------------------------------------------
inline constexpr int kJournalFirstSave = 1334;      // 保存到文献库
inline constexpr int kJournalFirstSettings = 1335;  // 收藏设置

// --- tab 17 "RSS" -----------------------------------------------------------
inline constexpr int kFeedReceive = 33205;          // 收取
inline constexpr int kFeedNewChannel = 11165;       // 新建频道
inline constexpr int kFeedNewGroup = 11166;         // 新建同级频道组
inline constexpr int kFeedProperties = 11167;       // 属性
inline constexpr int kFeedDelete = 1276;            // 删除
inline constexpr int kFeedCut = 1277;               // 剪切频道
inline constexpr int kFeedPaste = 1278;             // 粘贴频道
inline constexpr int kFeedImport = 1280;            // 导入
inline constexpr int kFeedExport = 1281;            // 导出
inline constexpr int kFeedMarkRead = 1282;          // 标记为已读
inline constexpr int kFeedMarkUnread = 33211;       // 标记为未读

// --- the tab row: the menu "菜单" and the buttons beside it ---------------
inline constexpr int kSettings = 32903;             // 设置
inline constexpr int kCheckUpdate = 32914;          // 检测更新 (the application's)
inline constexpr int kForum = 32916;                // 意见反馈 (the application's)
inline constexpr int kAbout = 57664;                // 关于 (the application's)
inline constexpr int kRecommendedSoftware = 3050;   // 软件推荐
inline constexpr int kGuide = 33251;                // 新手入门
inline constexpr int kPortal = 33254;               // Quillet微门户
inline constexpr int kHelp = 57670;                 // the help button (the application's)
inline constexpr int kCustomizeQuickAccess = 35001;  // 自定义快速访问工具栏 (in the menu "菜单")

// The application's recent databases: entry n of its list is command 57616 + n.
inline constexpr int kRecentFileFirst = 57616;
inline constexpr int kRecentFileLast = 57631;

}  // namespace CommandIds
