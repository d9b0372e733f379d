#pragma once
// The condition XML of a saved local-search strategy (root `ITEM`): the
// grid rows with a term, expression mode and text, publication years, the
// four flags, the date range and the checked read states and class labels.
// It carries no folder scope: a saved strategy searches all records.

#include <string>
#include <string_view>

#include "Folivex/tools/search/LocalSearchTypes.h"
#include "SRC/DomNode.h"

// The XML text of the root element; empty when no document can be made.
// `tree` is the expression tree node carried through (may be empty).
std::string SavePolicyXml(const LocalSearchValues& values, const CDomNode& tree);

// Resets the values as a dialog loading a strategy does (every term empty,
// flags and expression mode off, date kind 0, no expression), then loads the
// XML into them. Years off show the year of `now`, a date range off shows
// `now` (OLE dates). False, with the values left reset, for an empty text,
// one that does not parse or one without an `ITEM` root.
bool LoadPolicyXml(std::string_view xml, LocalSearchValues& values, CDomNode& tree, double now);

// The texts of the date-range kinds, by position.
const char* DateKindText(int kind);
// Checks exactly the items whose texts are listed.
void SetCheckedTexts(std::vector<SearchListItem>& items, const std::vector<std::string>& texts);
// The current year of an OLE date as the year boxes show it.
std::string YearText(double oleDate);
