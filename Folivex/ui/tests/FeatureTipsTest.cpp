/*
 * Checks how the next feature tip is picked from an XML document and how a tip is marked as
 * dismissed. Each test loads a small document whose Item elements carry a Clicked and a Displaying
 * mark, then calls PickFeatureTip or MarkTipDismissed and compares the result, in places reading
 * the marks back. Picking in the literature group writes to the document, so the calls there build
 * on one another and their order matters.
 */
#include "Folivex/ui/FeatureTips.h"

#include <gtest/gtest.h>

using namespace FeatureTips;

namespace {

std::string Item(const char* name, bool clicked, bool displaying) {
  return std::string("<Item name=\"") + name + "\" Clicked=\"" + (clicked ? "TRUE" : "FALSE") + "\" Displaying=\"" +
         (displaying ? "TRUE" : "FALSE") + "\"/>";
}

}  // namespace

// B is the open tip marked as shown last, so the turn goes to C, then wraps to A, then B. X also
// has Displaying set but is clicked, so it neither counts as the last one shown nor gets a turn.
TEST(FeatureTips, LiteratureTipsTakeTurnsFromTheOneShownLast) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml("<r><TipWnd><TAB_LI>" + Item("A", false, false) + Item("X", true, true) +
                               Item("B", false, true) + Item("C", false, false) + "</TAB_LI></TipWnd></r>"));
  EXPECT_EQ(PickFeatureTip(document, kLiteratureGroup, kLiteratureTip), "C.bmp");
  EXPECT_EQ(PickFeatureTip(document, kLiteratureGroup, kLiteratureTip), "A.bmp") << "after the last, the first";
  EXPECT_EQ(PickFeatureTip(document, kLiteratureGroup, kLiteratureTip), "B.bmp");
  EXPECT_EQ(document.SelectElement("TipWnd/TAB_LI/Item[name='B']").GetAttribute("Displaying"), "TRUE");
  EXPECT_EQ(document.SelectElement("TipWnd/TAB_LI/Item[name='A']").GetAttribute("Displaying"), "FALSE");
  EXPECT_EQ(document.SelectElement("TipWnd/TAB_LI/Item[name='X']").GetAttribute("Displaying"), "TRUE")
      << "a dismissed tip keeps its mark";
}

TEST(FeatureTips, OtherGroupsShowTheirFirstOpenTipAndNothingWhenAllWereDismissed) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml("<r><TipWnd><TAB_SEARCH>" + Item("S1", true, false) + Item("S2", false, false) +
                               Item("S3", false, true) + "</TAB_SEARCH><TAB_LI>" + Item("A", true, false) +
                               "</TAB_LI></TipWnd></r>"));
  // S1 is dismissed, so S2 is the first open tip. S3's Displaying mark has no say here, and a
  // second call gives S2 again instead of moving on.
  EXPECT_EQ(PickFeatureTip(document, kSearchGroup, kSearchTip), "S2.bmp");
  EXPECT_EQ(PickFeatureTip(document, kSearchGroup, kSearchTip), "S2.bmp");
  EXPECT_EQ(PickFeatureTip(document, kLiteratureGroup, kLiteratureTip), "");
  EXPECT_EQ(PickFeatureTip(document, kBrowserGroup, kBrowserTip), "") << "no group at all";
}

TEST(FeatureTips, DismissingMarksTheTipOfThePicture) {
  CXmlDocument document;
  ASSERT_TRUE(document.LoadXml("<r><TipWnd><TAB_LI>" + Item("OpenDB", false, false) + Item("Note", false, true) +
                               "</TAB_LI><TAB_SEARCH>" + Item("Browse", false, true) + "</TAB_SEARCH></TipWnd></r>"));
  EXPECT_TRUE(MarkTipDismissed(document, "Note.bmp"));
  EXPECT_EQ(document.SelectElement("TipWnd/TAB_LI/Item[name='Note']").GetAttribute("Clicked"), "TRUE");
  EXPECT_EQ(document.SelectElement("TipWnd/TAB_LI/Item[name='OpenDB']").GetAttribute("Clicked"), "FALSE");
  EXPECT_TRUE(MarkTipDismissed(document, "Browse.bmp"));
  EXPECT_EQ(document.SelectElement("TipWnd/TAB_SEARCH/Item").GetAttribute("Clicked"), "TRUE");
  EXPECT_FALSE(MarkTipDismissed(document, "Dir.bmp")) << "no BROWSER group";
  EXPECT_FALSE(MarkTipDismissed(document, "note.bmp")) << "names are compared exactly";
}

