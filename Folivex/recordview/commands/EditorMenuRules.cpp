/*
 * Decides what the record page's list menus offer and how their inputs are checked and cut up,
 * using only the arguments and one constant table. A menu is made by taking the entries of a field
 * and asking for each whether it is enabled; the string functions then serve the command that was
 * chosen. Nothing here changes a record or shows a window, so failures come back as empty strings
 * or a LinkCheck.
 */
#include "Folivex/recordview/commands/EditorMenuRules.h"

#include <map>

#include "SRC/ParseURL.h"

namespace EditorMenuRules {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. An unknown field gets the shared empty list.
const std::vector<MenuEntry>& FieldMenuEntries(int field) {
  static const std::map<int, std::vector<MenuEntry>> menus = {
      {kFullTexts,
       {{kOpen, "打开(&O)"},
        {kOpenContainingFolder, "打开文件路径(&P)"},
        {kInsert, "插入新文件(&I)"},
        {kDeleteEntry, "删除文件(&D)"},
        {kDeleteAll, "删除全部文件(&A)"},
        {kSaveAs, "另存为(&S)"}}},
      {kRelatedFiles,
       {{kOpen, "打开(&O)"},
        {kOpenContainingFolder, "打开文件路径(&P)"},
        {kInsert, "插入新链接(&I)"},
        {kDeleteEntry, "删除链接(&D)"},
        {kDeleteAll, "删除全部链接(&A)"}}},
      {kWebLinks,
       {{kOpen, "浏览(&B)"},
        {kEditLink, "编辑(&E)"},
        {kInsert, "插入新链接(&I)"},
        {kDeleteEntry, "删除链接(&D)"},
        {kDeleteAll, "删除全部链接(&A)"},
        {kDownloadFullText, "下载全文(&O)"}}},
      {kPictures,
       {{kOpen, "打开(&O)"},
        {kOpenContainingFolder, "打开文件路径(&P)"},
        {kInsert, "插入新图片(&I)"},
        {kDeleteEntry, "删除图片(&D)"},
        {kDeleteAll, "删除全部图片(&A)"}}},
      {kFolders, {{kOpen, "打开文件夹(&O)"}, {kInsert, "链接到新的文件夹(&I)"}, {kDeleteEntry, "删除链接(&D)"}}},
  };
  static const std::vector<MenuEntry> none;
  const auto found = menus.find(field);
  return found == menus.end() ? none : found->second;
}

// The ids that need a clicked entry must stay false without one: PopMenu dereferences the clicked
// child for them and relies on this answer. For kDeleteEntry with an entry clicked, a count of 1
// gives false for folders but true for web links.
bool IsMenuEntryEnabled(int field, int id, bool childClicked, int visibleCount) {
  switch (id) {
    case kOpen:
    case kOpenContainingFolder:
    case kEditLink:
    case kDownloadFullText:
    case kSaveAs: return childClicked;
    // A record stays in at least one folder.
    case kDeleteEntry: return childClicked && (field != kFolders || visibleCount >= 2);
    case kDeleteAll: return visibleCount >= 1;
    case kInsert: return true;
    default: return false;
  }
}

std::string JoinInsertPaths(const std::vector<std::string>& paths) {
  std::string joined;
  for (const std::string& path : paths) joined += path + ";";
  // Two paths "a" and "b" have become "a;b;" here and leave as "a;b". An empty list skips this, as
  // pop_back on an empty string is undefined.
  if (!joined.empty()) joined.pop_back();
  return joined;
}

bool StoresInsertedFiles(int field) { return field == kFullTexts || field == kPictures; }

// Either separator counts, whichever comes last: "D:/docs\a.pdf" gives "D:/docs".
std::string ContainingFolder(std::string_view link) {
  const std::size_t separator = link.find_last_of("/\\");
  return separator == std::string_view::npos ? std::string() : std::string(link.substr(0, separator));
}

// Also empty when the link ends in a separator, so a folder path yields no name.
std::string LinkFileName(std::string_view link) {
  const std::size_t separator = link.find_last_of("/\\");
  return separator == std::string_view::npos ? std::string() : std::string(link.substr(separator + 1));
}

std::string StripFullTextSuffix(std::string_view title, std::int32_t adjunctKind) {
  const std::string_view suffix = (adjunctKind & kFreeFullTextKind) ? " (免费原文)" : " (原文)";
  // Only the mark that belongs to the kind is cut, and only at the very end; a title bearing the
  // other mark is returned whole.
  if (title.ends_with(suffix)) title.remove_suffix(suffix.size());
  return std::string(title);
}

// Stops at the first field that fails, so the message and the focus always concern the same edit.
LinkCheck CheckInsertLink(std::string_view displayText, std::string_view address) {
  if (displayText.empty()) return {false, "请输入要显示的文字", kDisplayTextEdit};
  if (address.empty()) return {false, "请输入WEB页地址", kAddressEdit};
  // A link is opened by a click; another scheme (javascript:, file:, a
  // program's path) is refused here as it is on import.
  if (!IsWebAddress(address)) return {false, "请输入以http://或https://开头的WEB页地址", kAddressEdit};
  return {};
}

}  // namespace EditorMenuRules
