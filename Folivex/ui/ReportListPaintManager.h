#pragma once
// CReportListPaintManager: the look that every record list of the program
// shares. Each list owns one, sets the colour theme and the configured list
// colours (CONFIG/SETUP/COLOR) and asks it, row by row, which background,
// text colour and header look to draw with. The lists' windows turn the
// answers into their toolkit's attributes; nothing here draws.
//
// Colours are COLORREF values (0x00BBGGRR), as the configuration stores
// them. The initial colours are the system's, handed in by the window that
// owns the manager.

#include "Folivex/core/ConfigSections.h"

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The system colours the manager starts from and mixes its palette with.
struct ReportSystemColors {
  COLORREF window = RGB(255, 255, 255);
  COLORREF windowText = RGB(0, 0, 0);
  COLORREF highlight = RGB(51, 153, 255);
  COLORREF highlightText = RGB(255, 255, 255);
  COLORREF buttonFace = RGB(240, 240, 240);
  COLORREF buttonText = RGB(0, 0, 0);
};

// A vertical fill from `from` (top) to `to` (bottom); a flat header has both
// alike.
struct HeaderGradient {
  COLORREF from = 0;
  COLORREF to = 0;
  double factor = 0.5;
  friend bool operator==(const HeaderGradient&, const HeaderGradient&) = default;
};

class CReportListPaintManager {
 public:
  explicit CReportListPaintManager(const ReportSystemColors& system = {});

  // Each setter only stores its value; RefreshMetrics makes it count.
  void SetTheme(int theme) { theme_ = theme; }
  void SetBackColor(COLORREF color) { backColor_ = color; }
  void SetEvenLineColor(COLORREF color) { evenLineColor_ = color; }
  void SetOddLineColor(COLORREF color) { oddLineColor_ = color; }
  void SetSelectedLineColor(COLORREF color) { selectedLineColor_ = color; }
  void SetSelectedNoFocusColor(COLORREF color) { selectedNoFocusColor_ = color; }
  void SetTextColor(COLORREF color) { textColor_ = color; }
  void SetSelectedTextColor(COLORREF color) { selectedTextColor_ = color; }
  // All seven list colours of the configuration, each to its own field.
  void SetListColor(const tagListColor& colors);
  // A fixed height of group rows in pixels; 0 the list's own row height.
  void SetGroupRowHeight(int height) { groupRowHeight_ = height; }

  // Takes the theme's header look; a theme outside 1-8 keeps the header as
  // it was.
  void RefreshMetrics();

  int GetTheme() const { return theme_; }
  COLORREF GetBackColor() const { return backColor_; }
  COLORREF GetTextColor() const { return textColor_; }

  // The background of a row by its zero-based index: the 1st, 3rd, 5th ...
  // row (even index) in the odd-line colour, the others in the even-line
  // colour.
  COLORREF GetRowBackColor(int row) const;
  // A selected row's background and text: the configured selection colour
  // with the desktop's selected text while the list has the focus, the
  // configured unfocused colours without it.
  struct RowColors {
    COLORREF back;
    COLORREF text;
  };
  RowColors GetSelectedRowColors(bool focused) const;
  // 0: group rows are as high as the list's other rows.
  int GetGroupRowHeight() const { return groupRowHeight_; }

  COLORREF GetSelectedLineColor() const { return selectedLineColor_; }
  COLORREF GetSelectedNoFocusColor() const { return selectedNoFocusColor_; }
  COLORREF GetSelectedTextColor() const { return selectedTextColor_; }

  // The fill of the column headers in the current theme's look, the line
  // under them and the one between two cells.
  HeaderGradient GetHeaderGradient() const { return normal_; }
  COLORREF GetHeaderTextColor() const { return system_.buttonText; }
  static constexpr COLORREF kHeaderBottomLine = RGB(101, 147, 207);
  static constexpr COLORREF kHeaderDivider = RGB(154, 198, 255);

 private:
  ReportSystemColors system_;
  int theme_ = 0;
  COLORREF backColor_;
  COLORREF evenLineColor_;
  COLORREF oddLineColor_;
  COLORREF selectedLineColor_;
  COLORREF selectedNoFocusColor_;
  COLORREF textColor_;
  COLORREF selectedTextColor_;
  HeaderGradient normal_;
  int groupRowHeight_ = 0;
};
