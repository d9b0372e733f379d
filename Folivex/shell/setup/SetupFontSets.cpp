/*
 * Merges the two parked fonts into the stored configuration. Apply takes each parked set, reads
 * the stored record under its key for the fallback size and the comparison, then writes the new
 * one.
 */
#include "Folivex/shell/setup/SetupFontSets.h"

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/TypeSizeTable.h"

ShownFont ShownFontOf(const tagFontInfo& info) {
  return ShownFont{info.Name, std::to_string(info.Size), info.Bold, info.Italic, info.Underline};
}

const char* CSetupFontSets::KeyOfPosition(int position) { return position == 0 ? "LIST" : "CONTENT"; }

bool CSetupFontSets::Apply(COperateConfig& config, bool* written) const {
  *written = true;
  bool contentChanged = false;
  for (int position : {1, 0}) {
    const ShownFont& font = Parked(position);
    // A position that was never parked holds empty texts, so its stored font stays untouched.
    if (font.face.empty() || font.sizeText.empty()) continue;
    const char* key = KeyOfPosition(position);
    tagFontInfo stored;
    config.GetFontInfo(key, stored);
    const tagFontInfo record{font.face, ResolveTypeSize(font.sizeText, stored.Size), font.bold, font.italic,
                             font.underline};
    // Compared with the record read above, before the write replaces it.
    if (position == 1) contentChanged = !(record == stored);
    if (!config.SetFontInfo(key, record)) *written = false;
  }
  return contentChanged;
}
