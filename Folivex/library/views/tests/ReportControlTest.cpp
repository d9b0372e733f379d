// The report control over a store of rows: selected rows are drawn in the
// configured colours, focused or not.

#include "Folivex/library/views/ReportControl.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include "tests/support/EventWait.h"
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <chrono>
#include <functional>

namespace {

// A list whose store is five rows of text.
class TextRows : public CReportControl {
 public:
  using CReportControl::CReportControl;
  void GetItemMetrics(int, int, ReportItemMetrics& metrics) const override { metrics.text = "行"; }
};

bool DispatchUntil(const std::function<bool()>& done) {
  return Folivex::Test::DispatchUntil(done);
}

class ReportControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "report", wxPoint(0, 0), wxSize(480, 300));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    control = new TextRows(frame, wxID_ANY);
    other = new wxTextCtrl(frame, wxID_ANY);
    sizer->Add(control, 1, wxEXPAND);
    sizer->Add(other, 0, wxEXPAND);
    frame->SetSizer(sizer);
    control->AppendColumn(wxString::FromUTF8("文本"));
    frame->Show();
    ASSERT_TRUE(DispatchUntil([&] { return frame->IsShown() && control->GetClientSize().y > 100; }));
  }
  void TearDown() override { frame->Destroy(); }

  wxFrame* frame = nullptr;
  CReportControl* control = nullptr;
  wxTextCtrl* other = nullptr;
};

TEST_F(ReportControlTest, SelectedRowsAreDrawnInTheConfiguredColours) {
  control->SetItemCount(5);
  CReportListPaintManager& paint = control->GetPaintManager();
  paint.SetSelectedLineColor(RGB(200, 30, 40));
  paint.SetSelectedNoFocusColor(RGB(30, 160, 60));
  paint.SetSelectedTextColor(RGB(0, 0, 255));
  control->ApplyPaint();
  control->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);

  wxRect row;
  ASSERT_TRUE(control->GetItemRect(1, row));
  // A point of the row's background, right of its short text.
  const wxPoint point = row.GetPosition() + control->GetClientAreaOrigin() + wxPoint(row.width - 20, row.height / 2);
  const auto colourAt = [&] {
    const wxImage image = Folivex::Test::CaptureWindow(control);
    return image.IsOk() ? wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                                   image.GetBlue(point.x, point.y))
                        : wxColour();
  };

  control->SetFocus();
  ASSERT_TRUE(DispatchUntil([&] { return control->HasFocus(); }));
  EXPECT_TRUE(DispatchUntil([&] { return colourAt() == wxColour(200, 30, 40); })) << "focused: " << colourAt().GetAsString().utf8_string();
  Folivex::Test::SaveWindowScreenshot(frame, "report-control-selected.png");

  other->SetFocus();
  ASSERT_TRUE(DispatchUntil([&] { return !control->HasFocus(); }));
  control->Refresh();
  EXPECT_TRUE(DispatchUntil([&] { return colourAt() == wxColour(30, 160, 60); })) << "unfocused: " << colourAt().GetAsString().utf8_string();
}

}  // namespace
