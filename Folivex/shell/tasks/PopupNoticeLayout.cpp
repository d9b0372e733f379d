#include "Folivex/shell/tasks/PopupNoticeLayout.h"

#include <map>

namespace {

// The program's notice texts, by the number their callers know them by.
const std::map<int, NoticeText>& Notices() {
  static const std::map<int, NoticeText> notices = {
      {472, {"Folivex－－导入完成通知", "　　Folivex导入已经完成，本次一共导入DDD条，请查看最新导入内容。"}},
      {473, {"Folivex－－导入完成通知",
             "　　Folivex导入已经完成，因为设置除重或之前已经导入，本次没有新的题录导入到数据库。"}},
      {499, {"Folivex－－全文下载完成", "　　Folivex下载全文文件已经完成，本次成功下载XXX条全文，请查看全文文件。"}},
      {500, {"Folivex－－全文下载完成", "　　Folivex下载全文文件已经完成，本次下载成功XXX条，失败YYY条。"}},
      {501, {"Folivex－－云备份通知", "　　Folivex云备份上传已经完成，本次一共备份DDD条文献。"}},
      {502, {"Folivex－－云备份通知", "　　Folivex云备份下载任务已经完成，本次一共下载导入DDD条文献。"}},
      {513, {"Folivex－－全文求助更新", "　　全文求助数据有更新，请及时查看。"}},
  };
  return notices;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty())
    return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::optional<NoticeText> CPopupNoticeLayout::GetNotice(int resourceId) {
  const auto found = Notices().find(resourceId);
  if (found == Notices().end())
    return std::nullopt;
  return found->second;
}

NoticeText CPopupNoticeLayout::Fill(NoticeText text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [placeholder, value] : values) {
    ReplaceAll(text.title, placeholder, value);
    ReplaceAll(text.body, placeholder, value);
  }
  return text;
}

CPopupNoticeLayout::CPopupNoticeLayout(int textWidth, int textHeight, bool hasLink)
    : textWidth_(textWidth), textHeight_(textHeight), width_(textWidth + 40), height_(textHeight + 88),
      hasLink_(hasLink) {}

CPopupNoticeLayout::Rect CPopupNoticeLayout::TextRect() const {
  return {kTextBox.left, kTextBox.top, kTextBox.left + textWidth_, kTextBox.top + textHeight_};
}

std::pair<int, int> CPopupNoticeLayout::Place(int workRight, int workBottom) const {
  return {workRight - width_, workBottom - height_ - kAboveCorner};
}

int CPopupNoticeLayout::HitTest(int x, int y) const {
  if (CloseRect().Contains(x, y))
    return kCloseId;
  if (hasLink_ && LinkRect().Contains(x, y))
    return kLinkId;
  return 0;
}
