#include "Folivex/library/views/ReportCells.h"

#include <algorithm>

namespace {

// The face of the check box, from the top-left corner to white at the
// bottom-right.
constexpr COLORREF kFaceRamp[] = {
    RGB(220, 220, 215), RGB(222, 222, 217), RGB(224, 224, 219), RGB(226, 226, 222), RGB(229, 229, 226),
    RGB(232, 232, 229), RGB(236, 236, 233), RGB(239, 239, 236), RGB(241, 241, 239), RGB(243, 243, 241),
    RGB(245, 245, 244), RGB(247, 247, 246), RGB(249, 249, 248), RGB(251, 251, 250), RGB(253, 253, 252),
    RGB(254, 254, 254), RGB(255, 255, 255)};
constexpr int kFaceSteps = static_cast<int>(std::size(kFaceRamp)) - 1;

constexpr COLORREF kFrame = RGB(28, 81, 128);
constexpr COLORREF kMark = RGB(33, 161, 33);
constexpr COLORREF kHotFrom = RGB(255, 240, 207);
constexpr COLORREF kHotTo = RGB(248, 179, 48);

// The tick, as face pixels (x, y) counted from the face's top-left.
constexpr int kMarkPixels[][2] = {{8, 3}, {7, 4}, {8, 4}, {2, 5}, {6, 5}, {7, 5}, {8, 5}, {2, 6}, {3, 6},
                                  {5, 6}, {6, 6}, {7, 6}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {3, 8},
                                  {4, 8}, {5, 8}, {4, 9}};

COLORREF Blend(COLORREF a, COLORREF b, int step, int steps) {
  auto channel = [&](int from, int to) { return from + (to - from) * step / steps; };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

int Order(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

int CReportRecordItem::Compare(const CReportRecordItem& other) const {
  const int order = caption_.compare(other.caption_);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void CReportRecordItem::GetItemMetrics(ReportItemMetrics& metrics) const {
  metrics.text = caption_;
  metrics.icon = icon_;
}

int CXTPReportRecordItemCheck::Compare(const CReportRecordItem& other) const {
  return Order(IsChecked(), other.IsChecked());
}

int CXTPReportRecordButtonItem::Compare(const CReportRecordItem& other) const {
  return CReportRecordItem::Compare(other);
}

int CXTPReportRecordImageItem::Compare(const CReportRecordItem& other) const {
  return Order(GetIconIndex(), other.GetIconIndex());
}

void CXTPReportRecordImageItem::GetItemMetrics(ReportItemMetrics& metrics) const { metrics.icon = GetIconIndex(); }

CReportRecordItem* CReportRecord::AddItem(std::unique_ptr<CReportRecordItem> item) {
  items_.push_back(std::move(item));
  return items_.back().get();
}

CReportRecordItem* CReportRecord::GetItem(int column) const {
  return column >= 0 && column < GetItemCount() ? items_[static_cast<std::size_t>(column)].get() : nullptr;
}

void CReportRecord::GetItemMetrics(int column, ReportItemMetrics& metrics) const {
  if (const CReportRecordItem* item = GetItem(column)) item->GetItemMetrics(metrics);
}

void SortReportRecords(std::vector<CReportRecord*>& records, int column, bool ascending) {
  std::stable_sort(records.begin(), records.end(), [&](const CReportRecord* a, const CReportRecord* b) {
    const CReportRecordItem* left = a->GetItem(column);
    const CReportRecordItem* right = b->GetItem(column);
    if (!left || !right) return ascending ? !left && right : left && !right;
    const int order = left->Compare(*right);
    return ascending ? order < 0 : order > 0;
  });
}

std::optional<CellRect> CRecordItemEx::OnDrawCaption(const CellRect& cell) {
  drawn_ = true;
  cell_ = cell;
  if (kind_ != kCheckBoxKind) return std::nullopt;
  const int x = cell.left + (cell.Width() - kBoxSize) / 2;
  const int y = cell.top + (cell.Height() - kBoxSize) / 2;
  const CellRect box{x, y, x + kBoxSize, y + kBoxSize};
  if (clickable_.empty())
    clickable_.push_back(box);
  else
    clickable_[0] = box;
  return box;
}

bool CRecordItemEx::OnClick(int x, int y) {
  if (!drawn_ || kind_ != kCheckBoxKind) return false;
  if (clickable_.empty() || !clickable_[0].Contains(x, y)) return false;
  SetChecked(!IsChecked());
  return true;
}

bool CRecordItemEx::OnMouseMove(int x, int y) {
  if (!drawn_ || kind_ != kCheckBoxKind) return false;
  const auto hit = std::find_if(clickable_.begin(), clickable_.end(),
                                [&](const CellRect& rect) { return rect.Contains(x, y); });
  hot_ = hit == clickable_.end() ? -1 : static_cast<int>(hit - clickable_.begin());
  return true;
}

std::array<COLORREF, CRecordItemEx::kBoxSize * CRecordItemEx::kBoxSize> CRecordItemEx::CheckBoxPixels(bool checked,
                                                                                                      bool hot) {
  constexpr int n = kBoxSize;
  std::array<COLORREF, n * n> pixels{};
  auto at = [&](int x, int y) -> COLORREF& { return pixels[static_cast<std::size_t>(y * n + x)]; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool frame = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      // The face's diagonal runs over 0..20 (x + y of the 11 by 11 face).
      at(x, y) = frame ? kFrame : kFaceRamp[(x - 1 + y - 1) * kFaceSteps / 20];
    }
  if (checked)
    for (const auto& p : kMarkPixels) at(p[0] + 1, p[1] + 1) = kMark;
  if (hot)
    for (int y = 1; y < n - 1; ++y)
      for (int x = 1; x < n - 1; ++x)
        if (x <= 2 || y <= 2 || x >= n - 3 || y >= n - 3) at(x, y) = Blend(kHotFrom, kHotTo, x + y - 2, 20);
  return pixels;
}
