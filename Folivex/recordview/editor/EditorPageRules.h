#pragma once
// Small decisions of the record editor, without a window: the display-field
// menu a literature type gets, the font the page asks for, and when a shown
// record counts as read.

#include <functional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "Folivex/recordview/commands/EditorCommandRules.h"

struct ITemplate;

// The display-field menu of the type, read from its template (the rule is
// EditorCommandRules::BuildDisplayFieldMenu). Engine failures throw.
EditorCommandRules::DisplayFieldMenu BuildDisplayFieldMenu(
    ITemplate* recordTemplate, const std::string& typeGuid,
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
