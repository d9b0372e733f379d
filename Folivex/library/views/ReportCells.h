#pragma once
// The rows and cells of report lists (CReportControl shows them), as far as
// they decide something: what a cell shows, how a column of each kind sorts,
// and the check box cell of the duplicate-search result with its hit areas
// and pixels. The feed list's rows are its own (CRssRecord, feedviews): it
// draws unread rows bold itself.

#include "Folivex/ui/ReportListPaintManager.h"

#include <array>
#include <memory>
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

// What a list draws in one cell: its text, an image of the list's image list
// (-1 none) and whether the row's bold font is used.
struct ReportItemMetrics {
  std::string text;
  int icon = -1;
  bool bold = false;
};

// CReportRecordItem: one cell of a record (a row) of a report list. A plain
// item is a text cell; the program's own kinds below change what it shows
// and how a column of them sorts. Compare gives negative, zero or positive
// as this cell orders before, with or after another of its column in
// ascending order; plain cells by their text, letter case counting.
class CReportRecordItem {
 public:
  explicit CReportRecordItem(std::string caption = {}) : caption_(std::move(caption)) {}
  virtual ~CReportRecordItem() = default;

  const std::string& GetCaption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // The image of the cell; -1 none.
  int GetIconIndex() const { return icon_; }
  void SetIconIndex(int icon) { icon_ = icon; }
  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }

  virtual int Compare(const CReportRecordItem& other) const;
  virtual void GetItemMetrics(ReportItemMetrics& metrics) const;

 private:
  std::string caption_;
  int icon_ = -1;
  bool checked_ = false;
};

// A cell holding only a check box; a column of them sorts unchecked first.
class CXTPReportRecordItemCheck : public CReportRecordItem {
 public:
  explicit CXTPReportRecordItemCheck(bool checked = false) { SetChecked(checked); }
  int Compare(const CReportRecordItem& other) const override;
};

// A cell drawn as a push button with a caption; sorts by caption, letter
// case counting.
class CXTPReportRecordButtonItem : public CReportRecordItem {
 public:
  explicit CXTPReportRecordButtonItem(std::string caption = {}) : CReportRecordItem(std::move(caption)) {}
  int Compare(const CReportRecordItem& other) const override;
};

// A cell showing one image of an image list; sorts by image index.
class CXTPReportRecordImageItem : public CReportRecordItem {
 public:
  explicit CXTPReportRecordImageItem(int image = 0) { SetIconIndex(image); }
  int Compare(const CReportRecordItem& other) const override;
  void GetItemMetrics(ReportItemMetrics& metrics) const override;
};

// CItemIcon: a cell showing an icon by its number; a caller that changes the
// number (a record's state icon changed) applies it with ApplyIcon. Sorts by
// icon, as image cells do.
class CItemIcon : public CXTPReportRecordImageItem {
 public:
  explicit CItemIcon(int icon = 0) : CXTPReportRecordImageItem(icon), number_(icon) {}
  int GetIconNumber() const { return number_; }
  void SetIconNumber(int icon) { number_ = icon; }
  void ApplyIcon() { SetIconIndex(number_); }

 private:
  int number_;
};

// CReportRecord: one row of a report list, its cells by column.
class CReportRecord {
 public:
  virtual ~CReportRecord() = default;

  CReportRecordItem* AddItem(std::unique_ptr<CReportRecordItem> item);
  CReportRecordItem* GetItem(int column) const;
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  // What the list draws in a cell, asked before the cell is drawn.
  virtual void GetItemMetrics(int column, ReportItemMetrics& metrics) const;

 private:
  std::vector<std::unique_ptr<CReportRecordItem>> items_;
};

// Sorts rows by the cells of a column through their Compare, keeping the
// order of equal ones; a row without that cell goes first.
void SortReportRecords(std::vector<CReportRecord*>& records, int column, bool ascending);

// CRecordItemEx: a text cell that, as kind 1, shows a 13 by 13 check box with
// a hover ring instead of its text. It learns its place when it is first
// drawn; until then clicks and pointer moves change nothing.
class CRecordItemEx : public CReportRecordItem {
 public:
  static constexpr int kCheckBoxKind = 1;
  static constexpr int kBoxSize = 13;

  explicit CRecordItemEx(std::string text = {}, int kind = 0) : CReportRecordItem(std::move(text)), kind_(kind) {}

  int GetKind() const { return kind_; }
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
  int kind_ = 0;
  int hot_ = -1;
  bool drawn_ = false;
  CellRect cell_;
  std::vector<CellRect> clickable_;
};
