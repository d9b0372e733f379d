/*
 * Computes, from plain numbers and strings, what list, label, progress, number and date controls
 * show or accept. The functions share no state: a caller passes everything in and gets a fresh
 * result. Row order comes back as old indices, gradients as coloured pixel bands. An empty width
 * or range gives an empty result, and text that is not a real day gives nullopt.
 */
#include "Folivex/ui/controls/ControlRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ControlRules {

// Splits the rows into kept and dragged ones, both in ascending order, then inserts the block.
// With 5 rows, {1, 3} dragged and a drop on 2, `kept` is 0, 2, 4 and the result 0, 2, 1, 3, 4.
std::vector<int> MoveRows(int rowCount, const std::vector<int>& dragged, int dropIndex) {
  std::vector<int> kept, block;
  for (int row = 0; row < rowCount; ++row)
    (std::find(dragged.begin(), dragged.end(), row) != dragged.end() ? block : kept).push_back(row);
  auto at = kept.end();
  if (dropIndex >= 0 && dropIndex < rowCount - 1) {
    // After the drop target; a target that is itself dragged leaves the
    // block where the target stood.
    at = std::find_if(kept.begin(), kept.end(), [&](int row) { return row > dropIndex; });
  }
  kept.insert(at, block.begin(), block.end());
  return kept;
}

namespace {

// Multiplies before dividing, so small differences are not lost to integer division. `steps` must
// not be 0, and `end` is reached only at k == steps.
Colour Step(Colour start, Colour end, int k, int steps) {
  auto channel = [&](int a, int b) { return a + (b - a) * k / steps; };
  return Rgb(channel(Red(start), Red(end)), channel(Green(start), Green(end)), channel(Blue(start), Blue(end)));
}

}  // namespace

std::vector<Band> LabelGradient(int width, Colour start, Colour end) {
  std::vector<Band> bands;
  if (width <= 0) return bands;
  const int count = std::min(100, width);
  // The remainder goes to the last band: at width 250, 99 bands are 2 pixels wide and the last
  // runs from 198 to 250.
  const int size = width / count;
  for (int k = 0; k < count; ++k)
    bands.push_back(Band{k * size, k == count - 1 ? width : (k + 1) * size, Step(start, end, k, count)});
  return bands;
}

ProgressPaint ProgressBands(int length, int lower, int upper, int pos, Colour start, Colour end) {
  ProgressPaint paint;
  if (pos <= lower || pos > upper || upper <= lower || length <= 0) return paint;
  // Widened because the product can pass the range of int. Position 50 of 0..100 on 200 pixels
  // fills 100.
  paint.filled = static_cast<int>(static_cast<long long>(pos - lower) * length / (upper - lower));
  paint.showsText = true;
  int dr = Red(end) - Red(start), dg = Green(end) - Green(start), db = Blue(end) - Blue(start);
  if (dr == 0 && dg == 0 && db == 0) {
    dr = Red(start);
    dg = Green(start);
    db = Blue(start);
  }
  // The largest of the three amounts sets the number of bands. It is 0 when both colours are
  // black, and 255 then keeps the divisions below defined.
  int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  if (steps == 0) steps = 255;
  const double size = static_cast<double>(length) / steps;
  for (int k = 0; k < steps; ++k) {
    const int from = static_cast<int>(k * size), to = static_cast<int>((k + 1) * size);
    paint.bands.push_back(Band{from, to,
                               Rgb(Red(start) + k * dr / steps, Green(start) + k * dg / steps,
                                   Blue(start) + k * db / steps)});
    // The band that passes the filled extent is still kept, so the bands can end beyond `filled`.
    if (to > paint.filled) break;
  }
  return paint;
}

std::string ProgressPercentText(int lower, int upper, int pos) {
  if (upper <= lower) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%3.0f %%", (pos - lower) * 100.0 / (upper - lower));
  return text;
}

std::string DigitsOnly(std::string_view text) {
  std::string digits;
  // "-1,200.5" gives "12005": sign and separators go too.
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The number of `minDigits` to `maxDigits` digits at the front of `text`,
// taken off it; nullopt when there are fewer or more.
std::optional<int> TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits) {
  std::size_t length = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  // `text` is left untouched on failure. The callers' limit of at most 4 digits also keeps `value`
  // well within int.
  if (length < minDigits || length > maxDigits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < length; ++i) value = value * 10 + (text[i] - '0');
  text.remove_prefix(length);
  return value;
}

bool TakeDash(std::string_view& text) {
  if (text.empty() || text.front() != '-') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string FormatDay(const CalendarDay& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

std::optional<CalendarDay> ParseDay(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto year = TakeNumber(text, 4, 4);
  if (!year || !TakeDash(text)) return std::nullopt;
  const auto month = TakeNumber(text, 1, 2);
  if (!month || !TakeDash(text)) return std::nullopt;
  const auto dayOfMonth = TakeNumber(text, 1, 2);
  if (!dayOfMonth || !text.empty()) return std::nullopt;
  const CalendarDay day{*year, *month, *dayOfMonth};
  // The month is checked before DaysIn runs, which uses it as an index into a table of 12.
  if (day.year < 1000 || day.month < 1 || day.month > 12 || day.day < 1 || day.day > DaysIn(day.year, day.month))
    return std::nullopt;
  return day;
}

}  // namespace ControlRules
