// Font boxes on this system: the faces offered, the face the system takes
// for Chinese text when a setting names one it lacks ("宋体"), and boxes wide
// enough for their entries.
#include "Folivex/ui/FontFaces.h"
#include "SRC/WxText.h"

#include <fontconfig/fontconfig.h>

#include <set>
#include <string>

#include <wx/combobox.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

namespace {

wxArrayString One(const wxString& face) {
  wxArrayString faces;
  faces.Add(face);
  return faces;
}

// Every family fontconfig lists as covering Chinese, by each of its names.
std::set<std::string> ChineseFamilies() {
  std::set<std::string> families;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-cn"));
  FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, wanted);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
      families.insert(reinterpret_cast<const char*>(family));
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return families;
}

class FontFacesTest : public testing::Test {
 protected:
  FontFacesTest() : frame_(new wxFrame(nullptr, wxID_ANY, "fonts", wxPoint(0, 0), wxSize(400, 200))) {}
  ~FontFacesTest() override { frame_->Destroy(); }

  wxComboBox* Box(const wxArrayString& entries, int width = 60) {
    return new wxComboBox(frame_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1), entries,
                          wxCB_READONLY);
  }

  wxFrame* frame_;
};

TEST_F(FontFacesTest, TheChineseDefaultIsAFaceOfTheListThatCoversChinese) {
  const wxArrayString faces = SystemFontFaces();
  ASSERT_FALSE(faces.empty());
  const std::set<std::string> chinese = ChineseFamilies();
  ASSERT_FALSE(chinese.empty()) << "the test machine has a Chinese font (fonts-wqy-zenhei)";
  const wxString face = ChineseDefaultFace(faces);
  EXPECT_NE(faces.Index(face), wxNOT_FOUND) << face;
  EXPECT_TRUE(chinese.count(face.utf8_string())) << face << " does not cover Chinese";

  // A list without any Chinese face has no Chinese default; a list that
  // spells the face in other letters gets its own spelling back.
  EXPECT_EQ(ChineseDefaultFace(One("DejaVu Sans")), wxString());
  const wxString shouted = face.Upper();
  EXPECT_EQ(ChineseDefaultFace(One(shouted)), shouted);
}

TEST_F(FontFacesTest, ABoxStartsOnTheWantedFaceElseOnTheChineseDefault) {
  const wxArrayString faces = SystemFontFaces();
  const wxString chinese = ChineseDefaultFace(faces);
  ASSERT_FALSE(chinese.empty());
  ASSERT_NE(faces.Index("DejaVu Sans"), wxNOT_FOUND);
  struct Case {
    const char* wanted;
    wxString expected;
  } cases[] = {{"DejaVu Sans", "DejaVu Sans"}, {"dejavu sans", "DejaVu Sans"}, {"宋体", chinese}, {"", chinese}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    wxComboBox* box = Box(faces);
    SelectFontFace(box, U(c.wanted));
    EXPECT_EQ(box->GetStringSelection(), c.expected);
  }
  wxComboBox* empty = Box(wxArrayString());
  SelectFontFace(empty, "宋体");
  EXPECT_EQ(empty->GetSelection(), wxNOT_FOUND);
}

TEST_F(FontFacesTest, ABoxIsWidenedToItsLongestEntryAndNeverNarrowed) {
  wxArrayString sizes;
  for (const char* size : {"特小", "小", "中", "大", "特大"}) sizes.Add(U(size));
  wxComboBox* narrow = Box(sizes, 40);
  FitComboToEntries(narrow);
  const wxSize needed = narrow->GetSizeFromTextSize(narrow->GetTextExtent(U("特小")).x);
  EXPECT_GE(narrow->GetSize().x, needed.x);
  EXPECT_GE(narrow->GetMinSize().x, needed.x) << "a sizer keeps the width";

  wxComboBox* wide = Box(sizes, 300);
  FitComboToEntries(wide);
  EXPECT_EQ(wide->GetSize().x, 300);
}

}  // namespace
