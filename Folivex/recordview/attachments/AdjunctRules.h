#pragma once
// What the attachments tab decides without its windows: the groups and
// their texts, titles and kinds of added and dropped files, which files the
// preview pane shows, which commands of the list's menu are offered, and
// the names "另存为" proposes, and the texts of copying a large file.
//
// Stored paths come from databases written on Windows ("D:\paper\a.pdf")
// as well as here, so both separators count wherever a path is cut.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace AdjunctRules {

// The groups of the list in their order: the attachment kind, the record
// field holding its collection and the group's name. Web links (kind 3,
// field 82, free full-text links among them) come last: a record whose only
// attachment is a link would otherwise read as having none.
struct Group {
  std::int32_t kind;
  std::int32_t field;
  const char* name;
};
inline constexpr std::int32_t kLinkKind = 3;
inline constexpr Group kGroups[] = {
    {1, 80, "全文文件"}, {2, 81, "链接文件"}, {4, 83, "相关图片"}, {kLinkKind, 82, "网址链接"}};

// The group index of a kind (0-3), or -1 for a kind the tab does not show.
int GroupIndexOfKind(std::int32_t kind);
// The text the list groups and sorts by: the order digit and the name
// ("0全文文件").
std::string GroupText(int groupIndex);
// What a group row reads: the group text without its order digit.
std::string GroupCaption(std::string_view groupText);

bool HasFolderSeparator(std::string_view path);
// The file name of a path (after its last separator).
std::string FileNameOf(std::string_view path);
// The title of an added file: its name up to the last dot (the whole name
// when it has none).
std::string TitleOfPath(std::string_view path);
// The kind value handed to the engine: full texts and pictures ask it to
// keep its own copy (SaveToDB), related files stay where they are.
std::int32_t KindValueForAdding(std::int32_t kind);
// The text after the last dot of the file name, lower-cased; "" without one.
std::string LowerExtension(std::string_view path);
// A dropped file is a picture (kind 4) by its extension, else a full text.
std::int32_t DropKind(std::string_view path);

// Files above this size are copied into the attachment folder only after
// the user agreed, having seen the size.
inline constexpr std::uint64_t kLargeFileBytes = 500ull * 1024 * 1024;
// "1.9 GB", "600 MB", "12 KB", "300 字节": a size as the question shows it.
std::string FileSizeText(std::uint64_t bytes);
std::string LargeFileQuestion(std::string_view fileName, std::uint64_t bytes);
// The wait box's line during the copy.
std::string CopyProgressText(std::uint64_t done, std::uint64_t total);

// The placeholder page a record without attachments shows and the picture
// it holds, below the program folder.
std::filesystem::path PlaceholderPage(const std::filesystem::path& programFolder);
std::filesystem::path PlaceholderPicture(const std::filesystem::path& programFolder);
// Whether a dropped path is the placeholder's own picture (compared without
// regard to case): dragging it out of the pane and back adds nothing.
bool IsPlaceholderPicture(std::string_view path, const std::filesystem::path& programFolder);
// What the preview pane shows for a record without attachments.
std::string EmptyListPage(const std::filesystem::path& programFolder);

inline constexpr const char* kBlankPage = "about:blank";
// Extensions the preview pane shows. No PDF reader is embedded here, so
// "pdf" is not among them.
bool IsPreviewable(std::string_view lowerExtension);
// Whether a PDF reader is embedded in the preview pane: never here.
bool IsAcrobatInstalled();
// What a freshly loaded record previews: its first attachment when the last
// three characters of its path name a previewable type and a PDF reader is
// there, else a blank page.
std::string FirstPreviewPage(std::string_view firstPath, bool pdfReader);
// What a single click previews: the path when its extension is previewable;
// nothing otherwise.
std::optional<std::string> ClickPreviewPage(std::string_view path);

// Commands of the list's menu "ADJUNCT".
inline constexpr int kAddPicture = 3035;
inline constexpr int kAddFullText = 5003;
inline constexpr int kAddRelatedFile = 3034;
inline constexpr int kShowInFolder = 3036;
inline constexpr int kOpenExternally = 3037;
inline constexpr int kDelete = 3039;
inline constexpr int kSaveAs = 3040;
inline constexpr int kSelectAll = 3041;

struct ListSelection {
  int selectedRows = 0;          // selected rows, group rows included
  int selectedAttachments = 0;   // selected rows that are attachments
  int rowCount = 0;              // rows of the list
  bool firstIsLink = false;      // the first selected attachment is a web link
};
bool IsMenuCommandEnabled(int command, const ListSelection& selection);

std::string DeleteQuestion(int count);

// What opening a web link hands to the desktop: the address when it is an
// http or https address; nothing for anything else a record's link may
// hold (another person's file can put "javascript:" or a program's path
// there), which LinkRefusal then explains.
std::optional<std::string> LinkToOpen(std::string_view link);
std::string LinkRefusal(std::string_view link);

// What "另存为" proposes for a stored path: the name before the extension,
// the extension (after the last dot) and the dialog's filter. Nothing for a
// path without a folder.
struct SaveAsProposal {
  std::string baseName;
  std::string extension;
  std::string filter;
};
std::optional<SaveAsProposal> ProposeSaveAs(std::string_view path);

// The splitter's columns. The list pane keeps at least 100 pixels: it is
// set to that when it is narrower. A wider list, as the default split or
// the user's drag left it, stays: held at 100 once widened, it stayed a
// strip beside the preview at every window size. The preview pane then
// takes the window's width less 105 (the list and the bar). A splitter with
// a collapsed pane, or one 105 pixels wide or less, is left alone.
inline constexpr int kListColumnWidth = 100;
bool ListColumnNeedsWidening(bool collapsed, int splitterWidth, int listWidth);
// Where the bar goes when the window first shows: the default split gives
// the preview 700 pixels and the list 300; in a narrower window the preview
// kept its 700 and the list was a strip, so the two share the width in that
// proportion. A split the user made (any other place) stays.
inline constexpr int kDefaultPreviewWidth = 700;
inline constexpr int kDefaultListWidth = 300;
int FirstSashPosition(int splitterWidth, int sash);
int PreviewColumnWidth(int windowWidth);

}  // namespace AdjunctRules
