#pragma once
// Which first-use tip to show and what the user has dismissed, kept in
// "userconfig.xml" under TipWnd:
//
//   <TipWnd>
//     <TAB_LI><Item name="LiterSearch" Clicked="FALSE" Displaying="TRUE"/>...</TAB_LI>
//     <TAB_SEARCH><Item name="Browse" .../></TAB_SEARCH>
//     <BROWSER><Item name="Dir" .../></BROWSER>
//   </TipWnd>
//
// The literature tab's tips take turns: each run shows the next tip not yet
// dismissed after the one shown last. The other groups always show their
// first. The tip windows and their anchors are the main frame's
// (MainFrameTips.cpp, TipDlg.h); what is decided here needs no window.

#include <optional>
#include <string>
#include <string_view>

#include "SRC/XmlDocument.h"

namespace FeatureTips {

// The frame's three tips: on the literature tab, on the search tab, on the
// browser search.
inline constexpr int kLiteratureTip = 1;
inline constexpr int kSearchTip = 2;
inline constexpr int kBrowserTip = 3;

inline constexpr const char* kLiteratureGroup = "TAB_LI";
inline constexpr const char* kSearchGroup = "TAB_SEARCH";
inline constexpr const char* kBrowserGroup = "BROWSER";

// A tip picture's place in the tip window: its index (the anchor's rule),
// whether its arrow points left (vertical) rather than up, and how far its
// link moves from its usual place.
struct TipKindInfo {
  int index = 0;
  bool vertical = false;
  int linkDx = 0;
  int linkDy = 0;
};
// Nothing for a picture name that is not a tip's ("OpenDB.bmp" is).
std::optional<TipKindInfo> TipKindOf(std::string_view picture);

// Picks the group's next tip for the frame's tip 1, 2 or 3, moves the
// "Displaying" mark to it and returns its picture name ("OpenDB.bmp");
// empty when every tip of the group was dismissed (or there is none). The
// document is not saved.
std::string PickFeatureTip(CXmlDocument& document, std::string_view group, int tip);

// The user dismissed the tip with that picture ("我知道了"): its Clicked
// becomes "TRUE". False when the document lists no such tip. Not saved.
bool MarkTipDismissed(CXmlDocument& document, std::string_view picture);

}  // namespace FeatureTips
