// The report control with rows of its own: a column of each cell kind sorts
// by its kind's rule through the control's sort (and a header click), and
// selected rows are drawn in the configured colours, focused or not.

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

bool DispatchUntil(const std::function<bool()>& done) {
  return Folivex::Test::DispatchUntil(done, std::chrono::seconds(30));
}

class ReportControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "report", wxPoint(0, 0), wxSize(480, 300));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    control = new CReportControl(frame, wxID_ANY);
    other = new wxTextCtrl(frame, wxID_ANY);
    sizer->Add(control, 1, wxEXPAND);
    sizer->Add(other, 0, wxEXPAND);
    frame->SetSizer(sizer);
    for (const char* caption : {"选中", "按钮", "图像", "图标", "文本"}) control->AppendColumn(wxString::FromUTF8(caption));
    frame->Show();
    ASSERT_TRUE(DispatchUntil([&] { return frame->IsShown() && control->GetClientSize().y > 100; }));
  }
  void TearDown() override { frame->Destroy(); }

  // One row: a check, a button, an image, an icon and a text cell.
  void AddRow(bool checked, const char* button, int image, int icon, const char* text) {
    auto record = std::make_unique<CReportRecord>();
    record->AddItem(std::make_unique<CXTPReportRecordItemCheck>(checked));
    record->AddItem(std::make_unique<CXTPReportRecordButtonItem>(button));
    record->AddItem(std::make_unique<CXTPReportRecordImageItem>(image));
    record->AddItem(std::make_unique<CItemIcon>(icon));
    record->AddItem(std::make_unique<CReportRecordItem>(text));
    control->AddRecord(std::move(record));
  }
  // The text cells of the rows in their shown order.
  std::string Order() const {
    std::string order;
    for (int row = 0; row < control->GetItemCount(); ++row) order += control->OnGetItemText(row, 4).utf8_string();
    return order;
  }

  wxFrame* frame = nullptr;
  CReportControl* control = nullptr;
  wxTextCtrl* other = nullptr;
};

TEST_F(ReportControlTest, EachCellKindSortsByItsRule) {
  AddRow(true, "b", 3, 1, "1");
  AddRow(false, "B", 0, 2, "2");
  AddRow(true, "a", 2, 0, "3");
  AddRow(false, "A", 2, 1, "4");
  control->Populate();
  EXPECT_EQ(Order(), "1234");

  const struct {
    const char* label;
    int column;
    bool ascending;
    const char* order;
  } cases[] = {
      {"check: unchecked first, equal ones keep their order", 0, true, "2413"},
      {"check, descending", 0, false, "1324"},
      {"button: by caption, capitals before small letters", 1, true, "4231"},
      {"image: by index", 2, true, "2431"},
      {"icon: by icon number", 3, true, "3412"},
      {"text", 4, false, "4321"},
  };
  for (const auto& c : cases) {
    control->SortByColumn(c.column, c.ascending);
    EXPECT_EQ(Order(), c.order) << c.label;
    EXPECT_EQ(control->GetSortIndicator(), c.column) << c.label;
  }

  // A click on a header sorts ascending, a second one descending.
  wxListEvent click(wxEVT_LIST_COL_CLICK, control->GetId());
  click.SetEventObject(control);
  click.m_col = 1;
  control->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(Order(), "4231");
  control->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(Order(), "1324");
}

TEST_F(ReportControlTest, SelectedRowsAreDrawnInTheConfiguredColours) {
  for (int i = 0; i < 5; ++i) AddRow(false, "", 0, 0, "行");
  control->Populate();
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
