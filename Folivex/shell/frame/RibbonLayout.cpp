/*
 * Holds the ribbon's contents as plain tables and answers lookups on them. Tabs, TabRowMenu and
 * TabRowButtons build their table on first use and then hand out references to the same object,
 * while DropdownItems and RecentDatabaseItems make a new list on each call. CaptionOf searches the
 * fixed tables, so a command added to one of them has its caption found without further
 * registration. The recent-database entries are not part of that search; their names come from
 * DisplayName, which shortens paths by characters with the help of Characters and Head.
 */
#include "Folivex/shell/frame/RibbonLayout.h"

#include "Folivex/ui/CommandIds.h"

#include <algorithm>

namespace RibbonLayout {
namespace {

using namespace CommandIds;
using enum ControlKind;
using enum ControlStyle;

// Tabs 12-17 show every control with its caption below the icon.
std::vector<Control> Below(std::vector<Control> controls) {
  // Overwrites whatever style an entry has, so the lists passed in give just id and caption.
  for (Control& control : controls) control.style = kCaptionBelow;
  return controls;
}

std::vector<Tab> MakeTabs() {
  std::vector<Tab> tabs;
  // Group positions matter in this tab: kCollapseGroupIndex (5) must land on group 1302, and
  // indexes 6 to 8 on 1253, 1254 and 1352. A group inserted before them shifts these, so the
  // constants in the header have to move with it. The trailing kImportFilters of group 1251 is the
  // command of its option button.
  tabs.push_back(Tab{
      11,
      "文献管理",
      {
          Group{1249, "常规", {{kNewRecord, "新建"}, {kDelete, "删除"}, {kSaveRecord, "保存"}}},
          Group{1250,
                "剪贴板",
                {{kCopy, "复制", kButton, kCaptionBelow},
                 {kCut, "剪切", kButton, kCaptionBeside},
                 {kUndo, "撤消", kButton, kCaptionBeside},
                 {kPaste, "粘贴", kButton, kCaptionBeside}}},
          Group{1251,
                "导入导出",
                {{kImportPdf, "PDF导入", kButton, kCaptionBelow},
                 {kImportRal, "RAL导入", kButton, kCaptionBeside},
                 {kImportDoc, "DOC导入", kButton, kCaptionBeside},
                 {kImportMore, "更多导入", kButton, kCaptionBeside},
                 {kExport, "导出", kButton, kCaptionBelow}},
                kImportFilters},
          Group{475,
                "分类与标记",
                {{kCustomMarks, "自定义标记", kDropdownButton, kCaptionBelow},
                 {kClassLabels, "分类标签", kButton, kCaptionBelow}}},
          Group{1350, "全文", {{kFulltextRequest, "全文求助"}, {kDownloadFulltext, "下载全文"}, {kInsertFulltext, "插入全文"}}},
          Group{1302, kAdvancedGroupsHiddenCaption, {{kToggleAdvancedGroups, kAdvancedGroupsHiddenCaption}}},
          Group{1253, "云备份", {{kCloudBackup, "云备份"}, {kBackupList, "备份列表"}}},
          Group{1254,
                "题录高级管理",
                {{kLiteratureTypes, "文献类型", kButton, kCaptionBelow},
                 {kFindDuplicates, "查重除重", kButton, kCaptionBeside},
                 {kAdvancedSort, "高级排序", kButton, kCaptionBeside},
                 {kAdvancedSearch, "高级检索", kButton, kCaptionBeside},
                 {kFindReplace, "查找/替换", kSplitButton, kCaptionBeside},
                 {kLinkTo, "链接到", kButton, kCaptionBeside},
                 {kMoveTo, "移动到", kButton, kCaptionBeside}}},
          Group{1352,
                "数据库操作",
                {{kOpenDatabase, "打开数据库", kSplitButton, kCaptionBelow},
                 {kNewDatabase, "新建数据库", kButton, kCaptionBeside},
                 {kCompactDatabase, "压缩数据库", kButton, kCaptionBeside},
                 {kSetPassword, "设置密码", kButton, kCaptionBeside}}},
      }});
  // Both groups here have id 0, so a group's id cannot serve as a unique key; the position within
  // the tab can.
  tabs.push_back(Tab{12,
                     "文献检索",
                     {
                         Group{0,
                               "文献自动更新",
                               Below({{kAutoUpdateNew, "新建"},
                                      {kAutoUpdateEdit, "编辑"},
                                      {kAutoUpdateDelete, "删除"},
                                      {kAutoUpdateRunNow, "立即更新"},
                                      {kAutoUpdateStop, "停止更新"},
                                      {kAutoUpdateSettings, "自动更新设置"}})},
                         Group{0, "高级检索", Below({{kJournalSearch, "期刊检索"}, {kMeshSearch, "MeSH检索"}})},
                     }});
  tabs.push_back(Tab{13,
                     "论文写作",
                     {Group{0,
                            "文献输出与利用",
                            Below({{kReturnToWord, "返回Word"},
                                   {kInsertSelectedCitations, "插入选中题录"},
                                   {kCitationFormats, "著录格式"},
                                   {kManuscriptTemplates, "手稿模板"},
                                   {kWordAddinManager, "Word插件管理"}})}}});
  // Two captions here repeat those of group 475 on tab 11 under separate command constants, so a
  // caption does not identify a command.
  tabs.push_back(Tab{14,
                     "文献分析",
                     {
                         Group{1252,
                               "分析类型",
                               Below({{kAnalyzeBasic, "基本分析"},
                                      {kAnalyzeCustomMarks, "自定义标记"},
                                      {kAnalyzeClassLabels, "分类标签"}})},
                         Group{458,
                               "更多",
                               Below({{kAnalyzeSecondary, "二次分析"},
                                      {kAnalyzeSelectRecords, "选择文献"},
                                      {kAnalyzeExport, "导出"},
                                      {kAnalyzeSettings, "设置"}})},
                     }});
  tabs.push_back(Tab{15,
                     "全文求助",
                     {
                         Group{1340, "求助全文", Below({{kAppealByHand, "手工填写"}, {kAppealFromLibrary, "库中文献求助"}})},
                         Group{1342,
                               "操作",
                               Below({{kAppealRefresh, "刷新"},
                                      {kAppealCancel, "取消求助"},
                                      {kAppealDelete, "删除记录"},
                                      {kAppealFetch, "取回全文"},
                                      {kAppealOpen, "打开全文"}})},
                     }});
  tabs.push_back(Tab{16,
                     "期刊抢先读",
                     {Group{0, "期刊抢先读", Below({{kJournalFirstSave, "保存到文献库"}, {kJournalFirstSettings, "收藏设置"}})}}});
  tabs.push_back(Tab{17,
                     "RSS",
                     {
                         Group{1271,
                               "频道操作",
                               Below({{kFeedReceive, "收取"},
                                      {kFeedNewChannel, "新建频道"},
                                      {kFeedNewGroup, "新建同级频道组"},
                                      {kFeedCut, "剪切频道"},
                                      {kFeedPaste, "粘贴频道"},
                                      {kFeedDelete, "删除"},
                                      {kFeedImport, "导入"},
                                      {kFeedExport, "导出"},
                                      {kFeedProperties, "属性"}})},
                         Group{1272, "阅读状态", Below({{kFeedMarkUnread, "标记为未读"}, {kFeedMarkRead, "标记为已读"}})},
                     }});
  return tabs;
}

// The ids 1 to 8 under "系统风格" are plain numbers rather than names from CommandIds. CaptionOf walks
// them along with the commands, so 3 leads to "黑色" as long as no control has that id.
std::vector<MenuItem> MakeTabRowMenu() {
  return {
      {kSettings, "设置", {}},
      {0,
       "系统风格",
       {{1, "蓝色", {}},
        {2, "银色", {}},
        {3, "黑色", {}},
        {4, "水绿色", {}},
        {5, "蓝色（二）", {}},
        {6, "银色（二）", {}},
        {7, "黑色（二）", {}},
        {8, "经典蓝色", {}}}},
      {kCheckUpdate, "检测更新", {}},
      {kForum, "意见反馈", {}},
      {kAbout, "关于", {}},
      {kCustomizeQuickAccess, "自定义快速访问工具栏...", {}},
  };
}

// Searches depth-first through the sub-menus and does not stop at a hit, so a later match
// overwrites an earlier one. The caption stays untouched when nothing matches, which is why
// callers start from an empty string. Id 0 is excluded because sub-menu titles carry it.
void CollectCaptions(const std::vector<MenuItem>& items, int id, std::string& caption) {
  for (const MenuItem& item : items) {
    if (item.id == id && item.id != 0) caption = item.caption;
    CollectCaptions(item.items, id, caption);
  }
}

// Characters, not bytes: the names are Chinese as often as not.
std::size_t Characters(const std::string& text) {
  // A UTF-8 continuation byte has the top bits 10, so counting the other bytes counts characters:
  // "新建a" has 7 bytes and 3 characters.
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first `count` characters of a UTF-8 text.
std::string Head(const std::string& text, std::size_t count) {
  // The cut falls on the first byte of the character after the last one kept, so no character is
  // split. With count 2, "新建a" has such bytes at 0, 3 and 6; the third finds seen at 2 and bytes 0
  // to 5 are returned. A text with no more than count characters comes back whole.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((text[i] & 0xC0) != 0x80 && seen++ == count) return text.substr(0, i);
  return text;
}

std::string DisplayName(const std::string& file, const std::filesystem::path& currentFolder) {
  constexpr std::size_t kLimit = 60;
  const std::filesystem::path path(file);
  std::string name = file;
  if (!currentFolder.empty()) {
    // The comparison is purely textual and does not touch the disk. The result is empty when the
    // roots differ and begins with ".." when the file lies outside the folder; the full path stays
    // in both cases. With the folder D:/lib, D:/lib/x.db becomes x.db, while D:/x.db is kept as it
    // is.
    const std::filesystem::path relative = path.lexically_relative(currentFolder);
    if (!relative.empty() && *relative.begin() != "..") name = relative.string();
  }
  if (Characters(name) <= kLimit) return name;
  const std::string fileName = path.filename().string();
  const std::size_t fileChars = Characters(fileName);
  // The 4 is the length of ".../". A file name of 56 or more characters leaves no room for a
  // beginning, so it stands alone, uncut even beyond 60. The check also keeps the unsigned
  // subtraction below from wrapping around.
  if (fileChars + 4 >= kLimit) return fileName;
  // A file name of 20 characters leaves 60 - 20 - 4 = 36 for the beginning, which brings the whole
  // to 60.
  return Head(name, kLimit - fileChars - 4) + ".../" + fileName;
}

}  // namespace

std::vector<MenuItem> RecentDatabaseItems(const std::vector<std::string>& files,
                                          const std::filesystem::path& currentFolder) {
  constexpr std::size_t kMostEntries = 16;
  std::vector<MenuItem> items;
  // The limit counts positions in files, so an empty entry uses up one of the 16.
  for (std::size_t index = 0; index < files.size() && index < kMostEntries; ++index) {
    if (files[index].empty()) continue;
    // The command carries the position in files, not in the menu, so 57616 + n still refers to
    // files[n] after a gap: {a, "", c} gives the commands 57616 and 57618.
    items.push_back({kRecentFileFirst + static_cast<int>(index), DisplayName(files[index], currentFolder), {}});
  }
  return items;
}

const std::vector<Tab>& Tabs() {
  // Built on the first call and kept until the program ends, so references into the table stay
  // valid.
  static const std::vector<Tab> tabs = MakeTabs();
  return tabs;
}

// The database button ends in the default case like a plain button. An empty list therefore does
// not mean that a control has no drop-down; its kind says that.
std::vector<MenuItem> DropdownItems(int controlId) {
  switch (controlId) {
    case kCustomMarks:
      return {{11028, "自定义标记1", {}},
              {11029, "自定义标记2", {}},
              {11030, "自定义标记3", {}},
              {11031, "自定义标记4", {}},
              {11032, "自定义标记5", {}},
              {kClearCustomMarks, "清除自定义标记", {}},
              {kReadingMarkSettings, "阅读标记设置", {}}};
    case kFindReplace:
      return {{kBatchEdit, "批量编辑", {}}, {kBatchReplace, "批量替换", {}}};
    default:
      return {};
  }
}

const std::vector<MenuItem>& TabRowMenu() {
  static const std::vector<MenuItem> menu = MakeTabRowMenu();
  return menu;
}

const std::vector<Control>& TabRowButtons() {
  // The quick-access bar shows these captions as tooltips, and a tile icon takes its letter from
  // them.
  static const std::vector<Control> buttons = {
      {kRecommendedSoftware, "软件推荐", kButton, kIconOnly},
      {kGuide, "新手入门", kButton, kIconOnly},
      {kPortal, "Quillet微门户", kButton, kIconOnly},
  };
  return buttons;
}

// Goes group by group: first the group's own controls, then their fixed drop-downs, and after the
// last tab the buttons and the menu of the tab row. If an id occurs in two of these places, the
// earlier one gives the caption. The text is the table's own, so kToggleAdvancedGroups yields ">>"
// whatever the ribbon shows at the moment.
std::string CaptionOf(int commandId) {
  for (const Tab& tab : Tabs())
    for (const Group& group : tab.groups) {
      for (const Control& control : group.controls)
        if (control.id == commandId) return control.caption;
      for (const Control& control : group.controls) {
        std::string caption;
        CollectCaptions(DropdownItems(control.id), commandId, caption);
        if (!caption.empty()) return caption;
      }
    }
  for (const Control& control : TabRowButtons())
    if (control.id == commandId) return control.caption;
  std::string caption;
  CollectCaptions(TabRowMenu(), commandId, caption);
  return caption;
}

}  // namespace RibbonLayout
