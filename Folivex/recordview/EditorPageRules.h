#pragma once
// Small decisions of the record editor, without a window: the display-field
// menu a literature type gets, the font the page asks for, and when a shown
// record counts as read.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>


struct ITemplate;

namespace EditorCommandIds {
// One command per template field (33611 + the field's index), so a type's
// first 100 fields can be listed.
inline constexpr int kDisplayFieldFirst = 33611;
inline constexpr int kDisplayFieldLast = 33710;
inline constexpr int kDisplayEmptyField = 33711;
inline constexpr int kDisplayFactor = 33717;
}  // namespace EditorCommandIds

struct DisplayFieldEntry {
  int command = 0;
  std::string caption;
  friend bool operator==(const DisplayFieldEntry&, const DisplayFieldEntry&) = default;
};

// The main fields, then the submenu "更多..." with the others, a separator,
// "显示空字段" and, for journal articles, "显示影响因子".
struct DisplayFieldMenu {
  std::vector<DisplayFieldEntry> main;
  std::vector<DisplayFieldEntry> more;
  bool factor = false;
};

// Fields without a caption are left out; the attachment fields other than
// links and the note are not offered under "更多...". Engine failures throw.
DisplayFieldMenu BuildDisplayFieldMenu(ITemplate* recordTemplate, const std::string& typeGuid,
                                       const std::function<bool(std::string_view name)>& isMainField);

// What the page's GetFont answers, by property: Name, Size (in pixels of
// the screen), Bold, Italic, Underline, as the style sheets' GetFont.
Json::Value EditorFontValues();

// The reading mark after a record's page has loaded: at once (0 seconds),
// after a delay, or never (below 0).
struct ReadMarkPlan {
  enum class Kind { kNever, kNow, kAfter } kind = Kind::kNever;
  int milliseconds = 0;
};
ReadMarkPlan PlanReadMark(int seconds);
