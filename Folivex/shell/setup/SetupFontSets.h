#pragma once
// The two fonts the font page edits, "LIST" (the literature list) and
// "CONTENT" (the record view). The page shows one at a time; the other waits
// here, parked, as the page showed it: the size as the text of the size box,
// so that what the user typed is kept until it is applied.

#include <array>
#include <string>
#include <string_view>

#include "Folivex/core/ConfigSections.h"

class COperateConfig;

struct ShownFont {
  std::string face;
  std::string sizeText;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const ShownFont&, const ShownFont&) = default;
};

// A stored font as the page shows it: the size in decimal.
ShownFont ShownFontOf(const tagFontInfo& info);

class CSetupFontSets {
 public:
  // Position of the page's "设置项：" box: 0 "题录列表" edits "LIST", any
  // other "CONTENT".
  static const char* KeyOfPosition(int position);

  void Park(int position, const ShownFont& font) { sets_[Slot(position)] = font; }
  const ShownFont& Parked(int position) const { return sets_[Slot(position)]; }

  // Stores each set that has a face name and a size text, "CONTENT" first;
  // a size text that stands for no size keeps the stored size. True when the
  // "CONTENT" font changed, so that the record view shows it. `written`
  // tells whether Config.xml took every set.
  bool Apply(COperateConfig& config, bool* written) const;

 private:
  static int Slot(int position) { return position == 0 ? 0 : 1; }
  std::array<ShownFont, 2> sets_;  // "LIST", "CONTENT"
};
