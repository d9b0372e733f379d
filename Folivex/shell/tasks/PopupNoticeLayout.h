#pragma once
// What a popup notice says and where its parts lie, without a window: the
// seven notice texts with their placeholders, the replacement of the
// placeholders, and the notice's size, link and close box from the size of
// its fitted text.

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct NoticeText {
  std::string title;  // drawn bold and centred
  std::string body;   // begins with two ideographic spaces
};

class CPopupNoticeLayout {
 public:
  struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  };

  // The item ids a click reports: the link, and the close box.
  static constexpr int kLinkId = 10;
  static constexpr int kCloseId = -1;
  static constexpr int kShowDelayMs = 10000;
  static constexpr unsigned char kTransparency = 230;
  // The text's box before it is fitted, and how far above the corner the
  // notice stands.
  static constexpr Rect kTextBox = {20, 32, 320, 132};
  static constexpr int kAboveCorner = 20;

  // The notice of resource 472, 473, 499, 500, 501, 502 or 513.
  static std::optional<NoticeText> GetNotice(int resourceId);
  // Replaces every occurrence of each placeholder in order ("XXX" first,
  // then "DDD", ...), in title and body.
  static NoticeText Fill(NoticeText text, const std::vector<std::pair<std::string, std::string>>& values);

  // The notice for a fitted text of `textWidth` × `textHeight`.
  CPopupNoticeLayout(int textWidth, int textHeight, bool hasLink);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool HasLink() const { return hasLink_; }
  Rect TextRect() const;
  Rect LinkRect() const { return {width_ - 70, height_ - 24, width_ - 20, height_}; }
  Rect CloseRect() const { return {width_ - 20, 4, width_ - 4, 20}; }
  // The strip below the separator line that holds the link (32 pixels).
  int LinkStripTop() const { return height_ - 32; }
  // Top-left corner in a work area ending at (right, bottom).
  std::pair<int, int> Place(int workRight, int workBottom) const;
  // kLinkId, kCloseId, or 0 for any other point.
  int HitTest(int x, int y) const;

 private:
  int textWidth_;
  int textHeight_;
  int width_;
  int height_;
  bool hasLink_;
};
