#pragma once
// The type sizes the font page offers: the point sizes as digits, then the
// Chinese type sizes with the whole points they stand for (五号 is 10, not
// 10.5). A size is stored in points; its text is looked up exactly.

#include <array>
#include <string>
#include <string_view>

struct TypeSize {
  const char* text;
  int points;
};

inline constexpr std::array<TypeSize, 32> kTypeSizes = {{
    {"8", 8},     {"9", 9},     {"10", 10},   {"11", 11},   {"12", 12},   {"14", 14},   {"16", 16},
    {"18", 18},   {"20", 20},   {"22", 22},   {"24", 24},   {"26", 26},   {"28", 28},   {"36", 36},
    {"48", 48},   {"72", 72},   {"初号", 42}, {"小初", 36}, {"一号", 26}, {"小一", 24}, {"二号", 22},
    {"小二", 18}, {"三号", 16}, {"小三", 15}, {"四号", 14}, {"小四", 12}, {"五号", 10}, {"小五", 9},
    {"六号", 8},  {"小六", 7},  {"七号", 6},  {"八号", 5},
}};

// The points of the first entry whose text equals `text`; -1 for none.
int LookupTypeSize(std::string_view text);

// The points to store for the text of the size box: a table entry's points,
// else a whole number the user typed (1 to 127, what a font size can be),
// else the stored size, kept rather than lost.
int ResolveTypeSize(std::string_view text, int storedPoints);

// The position of the entry whose text equals `text` exactly, or -1: a
// stored 7 must not show as "72", the first entry beginning with it.
int TypeSizePosition(std::string_view text);
