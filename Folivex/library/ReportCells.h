#pragma once
// The program's own cells of record lists, as far as they decide something:
// how each kind sorts, where a button or an image cell draws, and the check
// box cell of the duplicate-search result with its hit areas and pixels.
// The lists' windows draw with these answers.

#include "Folivex/library/ReportListPaintManager.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A cell's rectangle in pixels; right and bottom lie just outside it.
struct CellRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// Sorting by a column of one cell kind: negative, zero or positive as the
// first cell orders before, with or after the second in ascending order.
// Check cells: unchecked first.
int CompareCheckItems(bool a, bool b);
// Button cells: by caption, letter case counting.
int CompareButtonItems(std::string_view a, std::string_view b);
// Image cells: by image index.
int CompareImageItems(int a, int b);

// A button cell is as high as its text plus 8 pixels, at the top of a taller
// cell; it reports its caption's width plus 4 as its width.
CellRect ButtonItemRect(const CellRect& cell, int textHeight);
inline int ButtonItemWidth(int captionWidth) { return captionWidth + 4; }
// The left edge of an image cell's 16-pixel image, centred in the cell.
inline int ImageItemLeft(const CellRect& cell) { return cell.left + (cell.Width() - 16) / 2; }

// CRecordItemEx: a text cell that, as kind 1, shows a 13 by 13 check box with
// a hover ring instead of its text. It learns its place when it is first
// drawn; until then clicks and pointer moves change nothing.
class CRecordItemEx {
 public:
  static constexpr int kCheckBoxKind = 1;
  static constexpr int kBoxSize = 13;

  explicit CRecordItemEx(std::string text = {}, int kind = 0) : text_(std::move(text)), kind_(kind) {}

  const std::string& GetCaption() const { return text_; }
  int GetKind() const { return kind_; }
  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }
  // The index of the clickable area under the pointer, -1 none.
  int GetHotPart() const { return hot_; }

  // Drawing into a cell: remembers it and, for kind 1, gives the box's place
  // centred in it (also the only clickable area from now on).
  std::optional<CellRect> OnDrawCaption(const CellRect& cell);
  // A click: kind 1 toggles when the point lies in the box. True when the
  // cell changed and the list is to be drawn again.
  bool OnClick(int x, int y);
  // A pointer move: the hot part follows the point. True when the list is
  // to be drawn again (every move over a drawn kind-1 cell).
  bool OnMouseMove(int x, int y);

  // The box's pixels, row by row from the top-left: the frame, the grey face,
  // the green mark when checked and the orange ring when hot.
  static std::array<COLORREF, kBoxSize * kBoxSize> CheckBoxPixels(bool checked, bool hot);

 private:
  std::string text_;
  int kind_ = 0;
  bool checked_ = false;
  int hot_ = -1;
  bool drawn_ = false;
  CellRect cell_;
  std::vector<CellRect> clickable_;
};
