#pragma once
// What the server's popup notices say and how large they are, apart from
// the windows that show them, so that a notice from a run is checked
// without a screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace NoticeLayout {

// The notice texts by their resource numbers.
enum class NoticeKind { kRecordsImported = 8501, kNothingImported = 8502, kSwiftleaf = 8503 };

struct NoticeText {
  std::string heading;
  std::string body;
};

// The kind's heading and body with the task's title and the count put in;
// the title stays as it is, whatever it holds.
NoticeText SampleHelpText(NoticeKind kind, const std::string& title, std::int32_t count);
// The text popup's height for a text `textHeight` pixels high.
int SampleHelpHeight(int textHeight);

// A line of the folder popup: its text and the folder it leads to.
struct FolderLine {
  std::string text;
  std::string target;
};
inline constexpr std::size_t kMaxFolderLines = 5;
// The result document's largest size; a larger one counts as none.
inline constexpr std::size_t kMaxResultBytes = 1u << 20;

// The folder popup's lines of an import result (at most kMaxFolderLines),
// or nullopt when the text is no document with a ROOT element. A document
// with a document type declaration counts as none: entities are never read.
std::optional<std::vector<FolderLine>> FolderLines(const std::string& importResult);
// The folder popup's height for n lines.
int FolderPopupHeight(std::size_t lines);
// The words after the title: by the title's length in characters.
std::string TitleSuffix(const std::string& title);
// The first `count` characters of a UTF-8 text and "..", or the text when it
// is not longer.
std::string CutName(const std::string& name, std::size_t count);

// Whether a link target is a list of decimal record ids joined by ",".
bool IsIdList(const std::string& target);
// A folder link's id; nullopt for a target that is not a decimal number.
std::optional<std::uint32_t> FolderId(const std::string& target);

}  // namespace NoticeLayout
