#pragma once
// The context menus of the record page's attachment, link and folder lists
// and what their entries decide, without a window: which entries a list
// offers, which are enabled, the texts the insertions hand to the page and
// the title a full-text download is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace EditorMenuRules {

// The record fields that are lists ("UID" of the page's field item).
enum : int {
  kFullTexts = 80,     // ExFullFile
  kRelatedFiles = 81,  // ExCorrelatedFile
  kWebLinks = 82,      // ExUrl
  kPictures = 83,      // ExImage
  kFolders = 84,       // ExAllFolder
};

// The menu entries.
enum : int {
  kDeleteEntry = 1159,
  kDeleteAll = 1160,
  kEditLink = 1161,
  kInsert = 1162,
  kOpen = 1163,
  kOpenContainingFolder = 1193,
  kSaveAs = 1194,
  kDownloadFullText = 1200,
};

struct MenuEntry {
  int id;
  const char* text;
};

// The entries of a list's menu in order; empty for a field that has none.
const std::vector<MenuEntry>& FieldMenuEntries(int field);

// Whether entry `id` of field `field`'s menu is enabled, given whether an
// entry of the list was clicked and how many entries the list shows.
bool IsMenuEntryEnabled(int field, int id, bool childClicked, int visibleCount);

// The open-file dialog's filter for pictures; other lists have none.
inline constexpr std::string_view kPictureFilter =
    "所有图像文件(*.bmp;*.jpg;*.gif;*.png)|*.bmp;*.jpg;*.gif;*.png|所有文件(*.*)|*.*|";

// The chosen files as the page takes them: each path followed by ";", the
// last ";" left out.
std::string JoinInsertPaths(const std::vector<std::string>& paths);

// Whether a list's new entries are files kept in the database (full texts
// and pictures) rather than links to files (related files).
bool StoresInsertedFiles(int field);

// The folder that holds the linked file: the text before the last path
// separator ("/" or "\"); empty when the link has none.
std::string ContainingFolder(std::string_view link);
// The file name after the last path separator; empty when there is none.
std::string LinkFileName(std::string_view link);

// The full text of a web link is named after the link's title without the
// mark the download added to it: " (免费原文)" for a free full text (kind
// bit 0x2000), else " (原文)".
inline constexpr std::int32_t kFreeFullTextKind = 0x2000;
std::string StripFullTextSuffix(std::string_view title, std::int32_t adjunctKind);

// The insert-link dialog's check of its fields.
struct LinkCheck {
  bool ok = true;
  std::string message;  // shown with the caption "提示"
  int focus = 0;        // the edit that takes the focus
};
inline constexpr int kDisplayTextEdit = 1158;
inline constexpr int kAddressEdit = 204;
inline constexpr int kRemarkEdit = 203;
LinkCheck CheckInsertLink(std::string_view displayText, std::string_view address);

}  // namespace EditorMenuRules
