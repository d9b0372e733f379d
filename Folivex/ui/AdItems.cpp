#include "Folivex/ui/AdItems.h"

#include <algorithm>

const AdItem* CAdItems::Next() {
  if (items_.empty()) return nullptr;
  current_ = current_ && *current_ + 1 < items_.size() ? *current_ + 1 : 0;
  return &items_[*current_];
}

const AdItem* CAdItems::Current() const { return current_ ? &items_[*current_] : nullptr; }

std::optional<std::uint32_t> AdBackgroundForTheme(int theme) {
  switch (theme) {
    case 2: return 0xF3F3F7;
    case 3: return 0x9199A4;
    case 4: return 0xD2D2D2;
    case 1:
    case 5:
    case 6:
    case 7:
    case 8: return 0xC4DAFA;
    default: return std::nullopt;
  }
}

bool IsFilmFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::ranges::transform(extension, extension.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return extension == ".swf";
}

AdLinkKind ClassifyAdLink(std::string_view link) {
  if (link.empty()) return AdLinkKind::None;
  return link.ends_with(".exe") ? AdLinkKind::Program : AdLinkKind::Open;
}

AdPicturePlacement PlaceAdPicture(int clientLeft, int clientRight, int leftMargin, int pictureWidth) {
  const int left = clientLeft + leftMargin;
  AdPicturePlacement placement;
  placement.width = std::min(pictureWidth, clientRight - left - 2);
  placement.left = std::max((clientRight - left - pictureWidth) / 2, leftMargin);
  return placement;
}

int AdContentHeight(bool hasPicture, int pictureHeight, bool hasMovie, const AdItem* current) {
  if (hasPicture) return pictureHeight + 5;
  if (hasMovie && current) return current->movieHeight + 5;
  return 0;
}
