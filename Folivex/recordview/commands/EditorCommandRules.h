#pragma once
// What the record editor's commands decide without a page or a window: which
// command is enabled, marked and named, which editing command of the page a
// toolbar button runs, and how the page's colour status reads. The view asks
// these for its update handlers; tests ask them directly.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace EditorCommandRules {

// Command ids of the editor's toolbar and of the ribbon while the editor is
// the active view.
enum : int {
  kDisplayFieldFirst = 33611,  // + template field index
  kDisplayFieldLast = 33710,
  kDisplayEmptyField = 33711,
  kDisplayFactor = 33717,
  kTitleHanhua = 11012,         // 汉化
  kTitleTrans = 11013,          // 英中翻译
  kInsertCorrelatedFile = 11014,
  kInsertLink = 11015,
  kInsertFullTextPage = 11016,  // 插入全文
  kAddPicture = 3035,
  kAddRelatedFile = 3034,
  kInsertFullText = 5003,
  kRefresh = 33216,
  kInsertNote = 12106,
  kSuperscript = 12101,  // 上标
  kSubscript = 12102,    // 下标
  kBold = 12103,
  kUnderline = 12104,
  kItalic = 12105,
  kFontName = 1094,
  kFontSize = 1095,
  kColour = 32770,
  kColourChosen = 33712,
  kCopy = 57634,
  kCopyRibbon = 3042,
  kCut = 57635,
  kCutRibbon = 3043,
  kPaste = 57637,
  kPasteRibbon = 3045,
  kUndo = 3044,
  kDelete = 32863,
};

// The literature type of saved web pages: they have no full text to insert.
inline constexpr std::string_view kWebPageType = "{041D4F77-279E-4406-0000-4388361B9CFF}";
// The only type whose page shows the journal's impact factor.
inline constexpr std::string_view kFactorType = "{041D4F77-279E-4405-0002-4388361B9CFF}";

// Where the current record lies, as the enabling rules need it.
struct RecordPlace {
  bool hasRecord = false;
  // The record has an own folder (ILIRecord::GetFolder).
  bool hasFolder = false;
  // That folder is the recycle bin or lies inside it.
  bool inRecycleBin = false;
  // The record's Type.
  std::string type;
};

// 11014, 11015, 3035, 3034, 5003, 33216 and 12106: a record outside the bin.
bool IsRecordCommandEnabled(const RecordPlace& place);
// 11016: as the other record commands, and never for a saved web page.
bool IsInsertFullTextEnabled(const RecordPlace& place);

struct CommandState {
  bool enabled = false;
  bool checked = false;
  // Empty when the command keeps its text.
  std::string text;
};

struct TranslationModes {
  bool dictionary = false;  // a dictionary translation is on the page
  bool web = false;         // a web translation is on the page
};

// 11012 and 11013. `isNeedHanhua` asks the page whether it holds English
// text; it is asked only when the answer matters.
CommandState TranslationCommandState(int command, const TranslationModes& modes, const RecordPlace& place,
                                     const std::function<bool()>& isNeedHanhua);

// One editing command of the page (document.execCommand) and how its
// argument is made.
struct EditingCommand {
  enum Argument { kNone, kFontName, kFontSizeIndex, kColour };
  std::string_view command;
  Argument argument = kNone;
};

// The editing command of a toolbar or ribbon id, or nothing.
std::optional<EditingCommand> FindEditingCommand(int id);
// The command whose state enables the id: its own, and for the colour
// controls the fore colour, whose value is the colour shown.
std::optional<std::string_view> StatusCommandOf(int id);

// The font size the page takes for the size box's entry `index` (0 based).
inline std::int32_t FontSizeOfIndex(int index) { return index + 1; }

// The colour the page reports for its selection, as 0xRRGGBB: a
// hexadecimal number ("ff0000", "#ff0000") or the browser's "rgb(r, g, b)".
std::optional<std::uint32_t> ParseColourStatus(std::string_view text);

// The display-field menu of a literature type: the main fields, the others
// under "更多...", then "显示空字段" and, for journal articles only,
// "显示影响因子".
struct TemplateFieldInfo {
  std::string name;
  std::string caption;
};
struct DisplayFieldMenu {
  struct Entry {
    int id = 0;
    std::string caption;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> main;
  std::vector<Entry> more;
  bool factor = false;
};
// Fields without a caption are not listed, nor fields past the command
// range; the attachment lists and the note are never under "更多...".
DisplayFieldMenu BuildDisplayFieldMenu(const std::vector<TemplateFieldInfo>& fields, std::string_view typeGuid,
                                       const std::function<bool(std::string_view name)>& isMainField);

}  // namespace EditorCommandRules
