#include "Folivex/shell/tasks/PopupNoticeLayout.h"

#include <gtest/gtest.h>

namespace {

using NoticeLayout = CPopupNoticeLayout;

TEST(CPopupNoticeLayout, NoticeTextsAndTheirPlaceholders) {
  for (const int id : {472, 473, 499, 500, 501, 502, 513}) {
    const auto notice = NoticeLayout::GetNotice(id);
    ASSERT_TRUE(notice) << id;
    EXPECT_EQ(notice->body.rfind("　　", 0), 0u) << "two ideographic spaces open the body: " << id;
  }
  EXPECT_FALSE(NoticeLayout::GetNotice(498));
  const auto counts = NoticeLayout::Fill(*NoticeLayout::GetNotice(500), {{"XXX", "2"}, {"YYY", "1"}});
  EXPECT_EQ(counts.title, "Folivex－－全文下载完成");
  EXPECT_EQ(counts.body, "　　Folivex下载全文文件已经完成，本次下载成功2条，失败1条。");
  // "XXX" goes first, so a text holding "DDD" is replaced in turn.
  NoticeText twice{"", "XXX and DDD, DDD"};
  EXPECT_EQ(NoticeLayout::Fill(twice, {{"XXX", "DDD"}, {"DDD", "7"}}).body, "7 and 7, 7");
  EXPECT_EQ(NoticeLayout::Fill(*NoticeLayout::GetNotice(501), {{"DDD", "12"}}).body,
            "　　Folivex云备份上传已经完成，本次一共备份12条文献。");
}

TEST(CPopupNoticeLayout, SizeLinkCloseBoxAndPlace) {
  const NoticeLayout linked(260, 60, true);
  EXPECT_EQ(linked.Width(), 300);
  EXPECT_EQ(linked.Height(), 148);
  EXPECT_EQ(linked.HitTest(240, 130), NoticeLayout::kLinkId);
  EXPECT_EQ(linked.HitTest(285, 10), NoticeLayout::kCloseId);
  EXPECT_EQ(linked.HitTest(100, 60), 0);
  EXPECT_EQ(linked.TextRect().right, 280);
  EXPECT_EQ(linked.LinkStripTop(), 116);
  const auto [x, y] = linked.Place(1280, 1000);
  EXPECT_EQ(x, 980);
  EXPECT_EQ(y, 1000 - 148 - 20);
  const NoticeLayout plain(260, 60, false);
  EXPECT_EQ(plain.HitTest(240, 130), 0) << "no link without one";
  EXPECT_EQ(plain.HitTest(285, 10), NoticeLayout::kCloseId);
}

}  // namespace
