// Proves the GUI path of the test setup: a real top-level window under the
// display, shown, laid out and painted, with Chinese text intact.
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

TEST(GuiSmoke, RealWindowShowsChineseLabel) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("测试窗口"));
  auto* label = new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("文献"));
  frame->Show();
  wxYield();
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetTitle().utf8_string(), "测试窗口");
  EXPECT_EQ(label->GetLabel().utf8_string(), "文献");
  EXPECT_GT(label->GetSize().GetWidth(), 0);
  frame->Destroy();
  wxYield();
}
