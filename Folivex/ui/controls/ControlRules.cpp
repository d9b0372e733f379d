#include "Folivex/ui/controls/ControlRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ControlRules {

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

Colour Step(Colour start, Colour end, int k, int steps) {
  auto channel = [&](int a, int b) { return a + (b - a) * k / steps; };
  return Rgb(channel(Red(start), Red(end)), channel(Green(start), Green(end)), channel(Blue(start), Blue(end)));
}

}  // namespace

std::vector<Band> LabelGradient(int width, Colour start, Colour end) {
  std::vector<Band> bands;
  if (width <= 0) return bands;
  const int count = std::min(100, width);
  const int size = width / count;
  for (int k = 0; k < count; ++k)
    bands.push_back(Band{k * size, k == count - 1 ? width : (k + 1) * size, Step(start, end, k, count)});
  return bands;
}

ProgressPaint ProgressBands(int length, int lower, int upper, int pos, Colour start, Colour end) {
  ProgressPaint paint;
  if (pos <= lower || pos > upper || upper <= lower || length <= 0) return paint;
  paint.filled = static_cast<int>(static_cast<long long>(pos - lower) * length / (upper - lower));
  paint.showsText = true;
  int dr = Red(end) - Red(start), dg = Green(end) - Green(start), db = Blue(end) - Blue(start);
  if (dr == 0 && dg == 0 && db == 0) {
    dr = Red(start);
    dg = Green(start);
    db = Blue(start);
  }
  int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  if (steps == 0) steps = 255;
  const double size = static_cast<double>(length) / steps;
  for (int k = 0; k < steps; ++k) {
    const int from = static_cast<int>(k * size), to = static_cast<int>((k + 1) * size);
    paint.bands.push_back(Band{from, to,
                               Rgb(Red(start) + k * dr / steps, Green(start) + k * dg / steps,
                                   Blue(start) + k * db / steps)});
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
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

}  // namespace ControlRules
