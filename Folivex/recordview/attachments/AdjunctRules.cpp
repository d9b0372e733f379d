/*
 * Answers questions about attachment paths, kinds, sizes and list selections from the arguments
 * alone; only EmptyListPage asks the disk. Nothing is kept between calls, so they need no order.
 * Titles, extensions and save proposals are all cut from what FileNameOf leaves after the last
 * separator, so a dot in a folder name never counts. Refusals come back as nullopt, an empty
 * string or -1, which the caller has to test.
 */
#include "Folivex/recordview/attachments/AdjunctRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "SRC/ParseURL.h"

namespace fs = std::filesystem;

namespace AdjunctRules {

namespace {

// Shifts only A-Z and leaves other bytes alone, so UTF-8 names survive whatever the locale.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  return upper;
}

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

constexpr std::array<std::string_view, 7> kPreviewable{"htm", "html", "mht", "bmp", "jpg", "gif", "png"};
constexpr std::array<std::string_view, 4> kPictures{"bmp", "jpg", "png", "gif"};

}  // namespace

// The index is the place in kGroups, not the kind less one: kind 4 gives 2 and kind 3 gives 3.
int GroupIndexOfKind(std::int32_t kind) {
  for (int i = 0; i < static_cast<int>(std::size(kGroups)); ++i)
    if (kGroups[i].kind == kind) return i;
  return -1;
}

// The index must stay a single digit, since GroupCaption strips exactly one character. The -1 of
// GroupIndexOfKind gives an empty text.
std::string GroupText(int groupIndex) {
  if (groupIndex < 0 || groupIndex >= static_cast<int>(std::size(kGroups))) return {};
  return std::to_string(groupIndex) + kGroups[groupIndex].name;
}

std::string GroupCaption(std::string_view groupText) {
  // substr(1) throws on an empty view, hence the test.
  return std::string(groupText.empty() ? groupText : groupText.substr(1));
}

bool HasFolderSeparator(std::string_view path) { return LastSeparator(path) != std::string_view::npos; }

std::string FileNameOf(std::string_view path) {
  const auto separator = LastSeparator(path);
  // A path ending in a separator gives an empty name.
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string TitleOfPath(std::string_view path) {
  const std::string name = FileNameOf(path);
  // The last dot decides: "a.b.pdf" gives "a.b", and ".notes" gives an empty title.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::int32_t KindValueForAdding(std::int32_t kind) {
  constexpr std::int32_t kSaveToDB = 0x8000;
  // Kind 1 becomes 0x8001 and kind 4 becomes 0x8004; kind 2 goes through without the flag.
  return kind == 2 ? kind : kind | kSaveToDB;
}

std::string LowerExtension(std::string_view path) {
  const std::string name = FileNameOf(path);
  // Searching the name and not the path matters: "D:\v1.2\readme" has no extension, not
  // "2\readme".
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : AsciiLower(std::string_view(name).substr(dot + 1));
}

std::string FileSizeText(std::uint64_t bytes) {
  static constexpr std::pair<std::uint64_t, const char*> kUnits[] = {
      {1ull << 30, " GB"}, {1ull << 20, " MB"}, {1ull << 10, " KB"}};
  // Largest unit first, so the first one that fits wins: 1536 bytes read "1.5 KB", 12288 read "12
  // KB", and 300 fall through to plain bytes.
  for (const auto& [unit, name] : kUnits) {
    if (bytes < unit) continue;
    // One decimal below ten units, whole units above.
    char text[32];
    const double value = static_cast<double>(bytes) / static_cast<double>(unit);
    std::snprintf(text, sizeof text, value < 10 ? "%.1f%s" : "%.0f%s", value, name);
    return text;
  }
  return std::to_string(bytes) + " 字节";
}

std::string LargeFileQuestion(std::string_view fileName, std::uint64_t bytes) {
  return "文件“" + std::string(fileName) + "”大小为 " + FileSizeText(bytes) +
         "，复制到数据库的附件文件夹需要较长时间。确实要添加吗？";
}

std::string CopyProgressText(std::uint64_t done, std::uint64_t total) {
  // An empty file counts as done, which also avoids dividing by zero; the cap holds when more
  // bytes arrive than the total announced.
  const int percent = total == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(done * 100 / total, 100));
  return "正在复制附件（" + std::to_string(percent) + "%），请稍候……";
}

std::int32_t DropKind(std::string_view path) {
  const std::string extension = LowerExtension(path);
  return std::find(kPictures.begin(), kPictures.end(), extension) != kPictures.end() ? 4 : 1;
}

fs::path PlaceholderPage(const fs::path& programFolder) { return programFolder / "Xslt" / "AddAdjunct.htm"; }

fs::path PlaceholderPicture(const fs::path& programFolder) { return programFolder / "Xslt" / "AddAdjunct.jpg"; }

bool IsPlaceholderPicture(std::string_view path, const fs::path& programFolder) {
  return AsciiLower(path) == AsciiLower(PlaceholderPicture(programFolder).string());
}

std::string EmptyListPage(const fs::path& programFolder) {
  // With the error code a failed lookup answers false instead of throwing, and the blank page is
  // shown.
  std::error_code ec;
  const fs::path page = PlaceholderPage(programFolder);
  return fs::is_regular_file(page, ec) ? page.string() : kBlankPage;
}

bool IsPreviewable(std::string_view lowerExtension) {
  return std::find(kPreviewable.begin(), kPreviewable.end(), lowerExtension) != kPreviewable.end();
}

bool IsAcrobatInstalled() { return false; }

std::string FirstPreviewPage(std::string_view firstPath, bool pdfReader) {
  // Only the last three characters are looked at: "html" does not count.
  const std::string tail = AsciiLower(firstPath.size() >= 3 ? firstPath.substr(firstPath.size() - 3) : firstPath);
  // The reader flag gates every type, not just PDF: without it even a "png" gives the blank page.
  if (pdfReader && (IsPreviewable(tail) || tail == "pdf")) return std::string(firstPath);
  return kBlankPage;
}

std::optional<std::string> ClickPreviewPage(std::string_view path) {
  // Takes the whole extension and needs no reader, so "html" passes here though FirstPreviewPage
  // turns it down.
  if (!IsPreviewable(LowerExtension(path))) return std::nullopt;
  return std::string(path);
}

bool IsMenuCommandEnabled(int command, const ListSelection& selection) {
  switch (command) {
    case kOpenExternally:
      // Both counts are needed: a group row selected along with one attachment makes two rows, and
      // the command is off.
      return selection.selectedRows == 1 && selection.selectedAttachments == 1;
    case kShowInFolder:
    case kSaveAs:
      // A web link lies in no folder and has no file to copy.
      if (selection.firstIsLink) return false;
      return command == kSaveAs || (selection.selectedRows == 1 && selection.selectedAttachments == 1);
    case kDelete:
      return selection.selectedAttachments > 0;
    case kSelectAll:
      return selection.rowCount > 0;
    default:
      // The three add commands end here; the selection has no say in them.
      return true;
  }
}

std::string DeleteQuestion(int count) { return "确定要删除选中的" + std::to_string(count) + "条附件吗？"; }

std::optional<std::string> LinkToOpen(std::string_view link) {
  const std::size_t first = link.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view trimmed = link.substr(first, link.find_last_not_of(" \t\r\n") - first + 1);
  if (!IsWebAddress(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::string LinkRefusal(std::string_view link) {
  return "只能打开以http://或https://开头的网址：" + std::string(link);
}

std::optional<SaveAsProposal> ProposeSaveAs(std::string_view path) {
  if (!HasFolderSeparator(path)) return std::nullopt;
  const std::string name = FileNameOf(path);
  SaveAsProposal proposal;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    proposal.baseName = name;
    proposal.filter = "所有文件(*.*)|*.*||";
    return proposal;
  }
  proposal.baseName = name.substr(0, dot);
  proposal.extension = name.substr(dot + 1);
  // "D:\paper\a.pdf" gives "PDF 文件(*.pdf)|*.pdf|" and then the all-files pair; only the label is
  // upper-cased. Bars separate text and pattern, and a double bar ends the filter.
  proposal.filter = AsciiUpper(proposal.extension) + " 文件(*." + proposal.extension + ")|*." + proposal.extension +
                    "|所有文件(*.*)|*.*||";
  return proposal;
}

bool ListColumnNeedsWidening(bool collapsed, int splitterWidth, int listWidth) {
  // Both limits are strict: a splitter of 105 or a list of exactly 100 is left alone.
  return !collapsed && splitterWidth > kListColumnWidth + 5 && listWidth < kListColumnWidth;
}

int FirstSashPosition(int splitterWidth, int sash) {
  // A bar at exactly 700 is taken as the untouched default. From a width of 1005 both panes fit
  // and it stays.
  if (sash != kDefaultPreviewWidth || splitterWidth >= kDefaultPreviewWidth + kDefaultListWidth + 5) return sash;
  // Multiplied before dividing to keep the integer share: a width of 800 gives 560.
  return splitterWidth * kDefaultPreviewWidth / (kDefaultPreviewWidth + kDefaultListWidth);
}

// A window of 300 gives 195; at 105 or less the result is held at 1, never zero or negative.
int PreviewColumnWidth(int windowWidth) { return std::max(windowWidth - (kListColumnWidth + 5), 1); }

}  // namespace AdjunctRules
