#pragma once
// Decisions of the small shared controls that need no window: the order of
// dragged list rows, the bands of gradients, the digits of a number box and
// the percentage of a progress bar, and the text of a date box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ControlRules {

// --- drag and drop list ---------------------------------------------------
// The row order after moving the `dragged` rows (ascending) to stand as one
// block after `dropIndex` (-1 or past the end: at the end). Entry k is the
// old index of the row now at k.
std::vector<int> MoveRows(int rowCount, const std::vector<int>& dragged, int dropIndex);

// --- colours and gradients --------------------------------------------------
using Colour = std::uint32_t;  // 0x00BBGGRR
inline constexpr Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>(r) | static_cast<Colour>(g) << 8 | static_cast<Colour>(b) << 16;
}
inline constexpr int Red(Colour c) { return c & 0xFF; }
inline constexpr int Green(Colour c) { return c >> 8 & 0xFF; }
inline constexpr int Blue(Colour c) { return c >> 16 & 0xFF; }

struct Band {
  int from;  // first pixel
  int to;    // one past the last pixel
  Colour colour;
};

// A label's gradient background: 100 vertical bands (fewer on a label
// narrower than that), stepping evenly from `start` to `end`; the last band
// reaches the right edge.
std::vector<Band> LabelGradient(int width, Colour start, Colour end);

// A gradient progress bar of `length` pixels at `pos` in lower..upper: the
// bands drawn before the rest is background, and the filled extent. Nothing
// (no bands, extent 0) at or below lower and above upper.
struct ProgressPaint {
  std::vector<Band> bands;
  int filled = 0;
  bool showsText = false;
};
ProgressPaint ProgressBands(int length, int lower, int upper, int pos, Colour start, Colour end);
// "%3.0f %%" of the position's share: " 50 %".
std::string ProgressPercentText(int lower, int upper, int pos);

// --- number box -----------------------------------------------------------
// The digits of a pasted text: a number box keeps nothing else.
std::string DigitsOnly(std::string_view text);

// --- date box -------------------------------------------------------------
// A day of the calendar, month and day counted from 1.
struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
  friend auto operator<=>(const CalendarDay&, const CalendarDay&) = default;
};
// The Chinese way of writing a day, whatever the system's locale:
// "2026-12-14".
std::string FormatDay(const CalendarDay& day);
// A typed day: a four-digit year, a month and a day of one or two digits
// each, joined by "-", blanks around it allowed. nullopt for anything else,
// and for a day its month does not have ("2026-02-30").
std::optional<CalendarDay> ParseDay(std::string_view text);

}  // namespace ControlRules
