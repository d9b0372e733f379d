// The first-run guide with a real page in a real web view: the page closes
// the guide through window.external.closeguide().
#include "Folivex/shell/startup/GuideDlg.h"

#include <gtest/gtest.h>

#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

using Folivex::Test::ModalWatchdog;

namespace {

TEST(GuideDlg, PageClosesTheGuide) {
  Folivex::Test::TempProgramFolder folder;
  // The page's folder as the installation spells it; the guide asks for "XSLT".
  folder.WriteFile("Xslt/guide/html.html",
                   "<html><head><meta charset=\"utf-8\"></head><body>新手入门"
                   "<script>window.external.closeguide();</script></body></html>");
  ModalWatchdog watchdog;
  CGuideDlg guide(nullptr);
  EXPECT_EQ(guide.ShowModal(), wxID_OK);
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(guide.GetSize(), wxSize(CGuideDlg::kWidth, CGuideDlg::kHeight));
}

TEST(GuideDlg, MissingPageEndsTheGuideAtOnce) {
  Folivex::Test::TempProgramFolder folder;
  ModalWatchdog watchdog;
  CGuideDlg guide(nullptr);
  EXPECT_EQ(guide.ShowModal(), 0);
  EXPECT_FALSE(guide.IsShown());
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
