/*
 * Fills and positions font boxes from the faces the system reports. SystemFontFaces gathers the
 * names, and SelectFontFace looks for the wanted one among a box's entries, falling back on
 * ChineseDefaultFace. That fallback asks fontconfig for its preference order and walks it until a
 * font covering Chinese is also in the list. FitComboToEntries then deals only with width.
 */
#include "Folivex/ui/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>
#include <string>

#include <wx/combobox.h>
#include <wx/fontenum.h>

#include "Folivex/core/FontFaceNames.h"

namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// Only an exact zh-cn match counts: fontconfig reports a font for another Chinese territory as a
// different result, not FcLangEqual. The language set still belongs to the pattern, so it is not
// freed here.
bool CoversChinese(FcPattern* font) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch) return false;
  return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
}

int IndexOf(const wxArrayString& faces, const wxString& name) {
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i].CmpNoCase(name) == 0) return static_cast<int>(i);
  return wxNOT_FOUND;
}

}  // namespace

wxArrayString SystemFontFaces() {
  // The set both drops duplicates and yields the names in byte order of their UTF-8 text.
  std::set<std::string> names;
  for (const wxString& face : wxFontEnumerator::GetFacenames()) {
    const std::string name = face.utf8_string();
    EnumFaceNameProc(FontFamilyInfo{name, true}, names);
  }
  wxArrayString faces;
  for (const std::string& name : names) faces.Add(wxString::FromUTF8(name));
  return faces;
}

wxString ChineseDefaultFace(const wxArrayString& faces) {
  std::unique_ptr<FcPattern, PatternFree> pattern(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn")));
  if (!pattern) return {};
  // Fontconfig expects both substitutions before a sort: they add the configured preferences and
  // fill in unset properties.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // The sorted list, not the single best match: the best match for a
  // language may be a Latin face when the system prefers one for everything.
  std::unique_ptr<FcFontSet, FontSetFree> sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return {};
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    if (!CoversChinese(font)) continue;
    FcChar8* family = nullptr;
    // One font can carry several family names, for example a Chinese and an English one, so each
    // is tried until one is in the list. The strings belong to the pattern.
    for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &family) == FcResultMatch; ++k)
      if (const int found = IndexOf(faces, wxString::FromUTF8(reinterpret_cast<const char*>(family)));
          found != wxNOT_FOUND)
        return faces[found];
  }
  return {};
}

void SelectFontFace(wxComboBox* box, const wxString& wanted) {
  if (box->IsListEmpty()) return;
  const wxArrayString faces = box->GetStrings();
  int index = IndexOf(faces, wanted);
  if (index == wxNOT_FOUND) {
    const wxString chinese = ChineseDefaultFace(faces);
    // The Chinese face came out of this same list, so the lookup finds it; 0 is valid because the
    // empty box returned earlier.
    index = chinese.empty() ? 0 : IndexOf(faces, chinese);
  }
  box->SetSelection(index);
}

void FitComboToEntries(wxComboBox* box) {
  int widest = 0;
  for (const wxString& entry : box->GetStrings()) widest = std::max(widest, box->GetTextExtent(entry).x);
  const wxSize needed = box->GetSizeFromTextSize(widest);
  if (needed.x <= box->GetSize().x) return;
  // The minimum grows as well, so that a later sizer layout does not squeeze the box back.
  box->SetMinSize(wxSize(needed.x, box->GetMinSize().y));
  box->SetSize(wxSize(needed.x, box->GetSize().y));
}
