#include "Folivex/ui/AdItems.h"

#include <gtest/gtest.h>

namespace {

TEST(AdItems, NextWrapsFromTheLastToTheFirst) {
  CAdItems items;
  EXPECT_EQ(items.Next(), nullptr);
  EXPECT_EQ(items.Current(), nullptr);
  items.Add({"a.bmp", "http://a", "A", 0, 0});
  items.Add({"b.bmp", "", "B", 0, 0});
  EXPECT_EQ(items.Next()->tip, "A");
  EXPECT_EQ(items.Next()->tip, "B");
  EXPECT_EQ(items.Next()->tip, "A");
  EXPECT_EQ(items.Current()->tip, "A");
}

TEST(AdItems, BackgroundByColourTheme) {
  EXPECT_EQ(AdBackgroundForTheme(1), 0xC4DAFAu);
  EXPECT_EQ(AdBackgroundForTheme(2), 0xF3F3F7u);
  EXPECT_EQ(AdBackgroundForTheme(3), 0x9199A4u);
  EXPECT_EQ(AdBackgroundForTheme(4), 0xD2D2D2u);
  for (int theme : {5, 6, 7, 8}) EXPECT_EQ(AdBackgroundForTheme(theme), 0xC4DAFAu) << theme;
  for (int theme : {0, 9, -1}) EXPECT_EQ(AdBackgroundForTheme(theme), std::nullopt) << theme;
}

TEST(AdItems, FilmsAndLinks) {
  EXPECT_TRUE(IsFilmFile("Face/Intro.SWF"));
  EXPECT_FALSE(IsFilmFile("Face/Banner.bmp"));
  EXPECT_EQ(ClassifyAdLink(""), AdLinkKind::None);
  EXPECT_EQ(ClassifyAdLink("/opt/folivex/Player.exe"), AdLinkKind::Program);
  // Only the exact lower-case ending starts a program.
  EXPECT_EQ(ClassifyAdLink("/opt/folivex/Player.EXE"), AdLinkKind::Open);
  EXPECT_EQ(ClassifyAdLink("http://www.example.com/"), AdLinkKind::Open);
}

TEST(AdItems, PictureIsCentredRightOfTheMargin) {
  struct Case {
    const char* label;
    int clientRight, margin, pictureWidth;
    int left, width;
  };
  const Case cases[] = {
      {"Centred", 200, 10, 100, 45, 100},
      {"NeverLeftOfTheMargin", 100, 10, 150, 10, 88},
      {"NoMargin", 120, 0, 100, 10, 100},
  };
  for (const Case& c : cases) {
    const AdPicturePlacement place = PlaceAdPicture(0, c.clientRight, c.margin, c.pictureWidth);
    EXPECT_EQ(place.left, c.left) << c.label;
    EXPECT_EQ(place.width, c.width) << c.label;
    EXPECT_EQ(place.top, 3) << c.label;
  }
}

TEST(AdItems, ContentHeight) {
  const AdItem film{"a.swf", "", "", 60, 260};
  EXPECT_EQ(AdContentHeight(true, 40, false, &film), 45);
  EXPECT_EQ(AdContentHeight(false, 0, true, &film), 65);
  EXPECT_EQ(AdContentHeight(false, 0, false, &film), 0);
}

}  // namespace
