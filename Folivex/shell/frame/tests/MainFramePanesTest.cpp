// The banner under the left pane's trees: its items from the section
// "Banner" of "Private\fvxbanner.ini".
#include "Folivex/shell/frame/LeftViewBanner.h"

#include <gtest/gtest.h>

#include "SRC/ServiceAddress.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::TempProgramFolder;
namespace fs = std::filesystem;

// Each test lays out a throwaway program folder, has LeftViewBanner::ReadSettings read it and
// compares the items and the interval that come back. With no ini file, the picture in Face alone
// makes one item; with one, its numbered entries become items in their order. The pictures have to
// be on disk before the read, since an entry is kept or dropped by whether its file is there.
TEST(MainFramePanesTest, WithoutTheFileTheBannerPictureLinksToThePortal) {
  TempProgramFolder folder;
  folder.WriteFile("Face/Banner.bmp", "BM");
  const auto settings = LeftViewBanner::ReadSettings(folder.Path());
  ASSERT_EQ(settings.items.size(), 1u);
  EXPECT_EQ(settings.items[0].file, folder.Path() / "Face" / "Banner.bmp") << "found whatever its letter case";
  EXPECT_EQ(settings.items[0].link, GetServiceBase() + "/") << "the placeholder base, not a built-in host";
  EXPECT_EQ(settings.items[0].tip, LeftViewBanner::PortalAddress());
  EXPECT_EQ(settings.items[0].movieHeight, 0);
  EXPECT_EQ(settings.interval, 0);
}

TEST(MainFramePanesTest, EntriesOfTheFile) {
  TempProgramFolder folder;
  folder.WriteFile("Private/fvxbanner.ini",
                   "[Banner]\nInterval=4000\ncount=5\n"
                   "banner1=ad\\one.bmp\nurl1=http://example.org/a\ntip1=第一\n"
                   "banner2=ad\\missing.bmp\nurl2=http://example.org/b\n"
                   "banner3=ad\\three.bmp\nurl3=docs\\a.html\nflashheight3=80\nflashwidth3=200\n"
                   "banner4=ad\\four.bmp\nurl4=HTTP://example.org/caps\n"
                   "banner5=ad\\five.bmp\n");
  // ad/missing.bmp is left unwritten on purpose: five entries less one give four items, and the
  // later ones move up, so items[1] is banner3.
  for (const char* name : {"ad/one.bmp", "ad/three.bmp", "ad/four.bmp", "ad/five.bmp"}) folder.WriteFile(name, "BM");
  const auto settings = LeftViewBanner::ReadSettings(folder.Path());
  EXPECT_EQ(settings.interval, 4000);
  ASSERT_EQ(settings.items.size(), 4u) << "the entry whose file is missing is left out";
  EXPECT_EQ(settings.items[0].link, "http://example.org/a");
  EXPECT_EQ(settings.items[0].tip, "第一");
  // Entry 1 names no size, so it gets 60 by 260; entry 3 below keeps its own 80 by 200.
  EXPECT_EQ(settings.items[0].movieHeight, 60);
  EXPECT_EQ(settings.items[0].movieWidth, 260);
  EXPECT_EQ(settings.items[1].file, folder.Path() / "ad" / "three.bmp");
  EXPECT_EQ(settings.items[1].link, (folder.Path() / "docs" / "a.html").string()) << "a file of the installation";
  EXPECT_EQ(settings.items[1].movieHeight, 80);
  EXPECT_EQ(settings.items[1].movieWidth, 200);
  // Without a lower-case scheme the address is taken for a path below the folder, and its double
  // slash shrinks to a single separator.
  EXPECT_EQ(settings.items[2].link, (folder.Path() / "HTTP:" / "example.org" / "caps").string())
      << "the scheme is compared in small letters only";
  EXPECT_EQ(settings.items[3].link, "") << "no address, no link";
}

}  // namespace
