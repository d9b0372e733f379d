#include "Folivex/ui/RibbonTheme.h"

#include <atomic>

namespace RibbonTheme {
namespace {

// Index 0 is the plain first family, 1-8 the themes.
constexpr Colours kColours[] = {
    {0xD4DCE8, 0xFFDF72, 0x000000, 0xD4DCE8},
    {0xC2D8F1, 0xFFDF72, 0x15428B, 0xBFDBFF},
    {0xD3D7E0, 0xFFDF72, 0x4C535C, 0xD0D4DD},
    {0x535353, 0xFFC35A, 0xFFFFFF, 0x535353},
    {0xC6E3EC, 0xFFDF72, 0x1E5B6E, 0xC4E0E9},
    {0xDFE9F5, 0xFCE08E, 0x1E395B, 0xCFDDEE},
    {0xE9ECEE, 0xFCE08E, 0x3B3B3B, 0xDCE0E4},
    {0x6D6D6D, 0xFCE08E, 0xF0F0F0, 0x5C5C5C},
    {0xDAE6F4, 0xFCE6A0, 0x1E395B, 0xD6E3F2},
};

std::atomic<int> current{kDefaultTheme};

}  // namespace

Colours ColoursOf(int theme) {
  if (theme > 7) return kColours[8];
  if (theme < 1) return kColours[0];
  return kColours[theme];
}

std::uint32_t BarShadowOf(int theme) {
  // Same indices as kColours.
  constexpr std::uint32_t kShadows[] = {0x9AA6B8, 0x8DB2E3, 0xA4A9B2, 0x3A3A3A, 0x8EB7C4,
                                        0x9FB5D2, 0xB0B6BC, 0x464646, 0x9DB3CF};
  return kShadows[theme > 7 ? 8 : theme < 1 ? 0 : theme];
}

int CurrentTheme() { return current.load(); }
void SetCurrentTheme(int theme) { current.store(theme); }

}  // namespace RibbonTheme
