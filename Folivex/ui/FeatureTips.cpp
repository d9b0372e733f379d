/*
 * Chooses tips by reading and rewriting the Clicked and Displaying attributes of an XML document
 * the caller owns. PickFeatureTip moves the Displaying mark among the items still open and builds
 * a picture name from the chosen one. MarkTipDismissed takes such a picture name back, uses the
 * picture table to find its group, and sets Clicked so later picks pass over the item.
 */
#include "Folivex/ui/FeatureTips.h"

#include <vector>

namespace FeatureTips {

namespace {

struct TipPicture {
  std::string_view name;
  TipKindInfo info;
};

constexpr TipPicture kTipPictures[] = {
    {"LiterSearch.bmp", {0, false, 0, 0}},      {"OpenDB.bmp", {1, false, 0, 0}},
    {"FullTextTranslate.bmp", {2, false, 0, 0}}, {"Note.bmp", {3, false, 0, 0}},
    {"CustomLocalSearch.bmp", {4, false, 0, 18}}, {"Product.bmp", {5, false, 48, 9}},
    {"ClassLabel.bmp", {6, false, 0, 0}},       {"Advance.bmp", {7, true, 0, -8}},
    {"Browse.bmp", {8, true, 0, -8}},           {"Dir.bmp", {9, false, 0, 0}},
};

// Must equal the table's indexes for Browse.bmp and Dir.bmp, since MarkTipDismissed chooses the
// group by them.
constexpr int kSearchTipIndex = 8;
constexpr int kBrowserTipIndex = 9;

}  // namespace

std::optional<TipKindInfo> TipKindOf(std::string_view picture) {
  for (const TipPicture& tip : kTipPictures)
    if (tip.name == picture) return tip.info;
  return std::nullopt;
}

std::string PickFeatureTip(CXmlDocument& document, std::string_view group, int tip) {
  const CElement parent = document.SelectElement("TipWnd/" + std::string(group));
  std::vector<CElement> open;
  std::optional<std::size_t> shown;
  for (CElement item = parent.GetFirstChild(); item; item = item.GetNextSibling()) {
    // An item without the exact value FALSE, such as one lacking the attribute, counts as
    // dismissed.
    if (item.GetAttribute("Clicked") != "FALSE") continue;
    if (!shown && item.GetAttribute("Displaying") == "TRUE") {
      item.SetAttribute("Displaying", "FALSE");
      // Taken before the push, so this is the item's own position in open.
      shown = open.size();
    }
    open.push_back(item);
  }
  if (open.empty()) return {};
  std::size_t next = 0;
  // With three open items and the mark on the second, shown is 1 and next is 2; with the mark on
  // the third, next stays 0 and the turn starts over.
  if (tip == kLiteratureTip && shown && *shown + 1 < open.size()) next = *shown + 1;
  open[next].SetAttribute("Displaying", "TRUE");
  return open[next].GetAttribute("name") + ".bmp";
}

bool MarkTipDismissed(CXmlDocument& document, std::string_view picture) {
  const std::optional<TipKindInfo> kind = TipKindOf(picture);
  if (kind && (kind->index == kSearchTipIndex || kind->index == kBrowserTipIndex)) {
    // These two groups are found by path alone; the item's name is not compared with the picture.
    CElement item = document.SelectElement(
        std::string("TipWnd/") + (kind->index == kSearchTipIndex ? kSearchGroup : kBrowserGroup) + "/Item");
    if (!item) return false;
    item.SetAttribute("Clicked", "TRUE");
    return true;
  }
  for (CElement item = document.SelectElement(std::string("TipWnd/") + kLiteratureGroup).GetFirstChild(); item;
       item = item.GetNextSibling()) {
    if (item.GetAttribute("name") + ".bmp" == picture) {
      item.SetAttribute("Clicked", "TRUE");
      return true;
    }
  }
  return false;
}

}  // namespace FeatureTips
