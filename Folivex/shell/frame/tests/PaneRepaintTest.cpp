// Web panes of the running program drawn again when a window that covered
// them goes away: a dialog over the record's formatted view, closed, leaves
// the view as it was before (it stayed blank where the dialog had been).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/popupwin.h>
#include <wx/toolbar.h>
#include <wx/webview.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/ReportControl.h"
#include "Folivex/recordview/pages/OutputFormatChoice.h"
#include "Folivex/recordview/pane/FormatView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "FolIO/ui/CitFormatChooserDlg.h"
#include "bench/DatabaseGenerator.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::WindowManager;

class PaneRepaintTest : public Folivex::Test::AppStartFixture {
 protected:
  WindowManager manager_;
};

using Folivex::Test::CaptureScreenArea;

int DifferentPixels(const wxImage& a, const wxImage& b) {
  int count = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
          a.GetBlue(x, y) != b.GetBlue(x, y))
        ++count;
  return count;
}

// Distinct colours of a picture, up to `enough`: a drawn page has text.
int Colours(const wxImage& image, int enough = 8) {
  std::vector<unsigned long> seen;
  for (int y = 0; y < image.GetHeight(); y += 2)
    for (int x = 0; x < image.GetWidth(); x += 2) {
      const unsigned long rgb = image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y);
      if (std::find(seen.begin(), seen.end(), rgb) == seen.end()) seen.push_back(rgb);
      if (static_cast<int>(seen.size()) >= enough) return enough;
    }
  return static_cast<int>(seen.size());
}

// Waits until the screen shows `area` as `before` again: the view drawn anew
// where a window covered it.
testing::AssertionResult RedrawnAsBefore(const wxRect& area, const wxImage& before) {
  int differing = 0;
  return Folivex::Test::WaitFor([&] { return (differing = DifferentPixels(before, CaptureScreenArea(area))) == 0; },
                                "the view drawn as before", [&] { return std::to_string(differing) + " pixels differing"; });
}

TEST_F(PaneRepaintTest, TheFormattedViewIsDrawnWhenShownAndAgainWhenADialogOrPopupOverItCloses) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  std::filesystem::create_directories(folder_.Path() / "DB");
  Bench::MakeLiteratureDatabase(Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt",
                                folder_.Path() / "DB" / "Reference.fvd", 20);
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);
  auto* list = Folivex::Test::FindDescendant<CReportControl>(frame);
  auto* tabs = Folivex::Test::FindDescendant<CLowRightTabsView>(frame);
  ASSERT_TRUE(list && tabs);
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() > 0; }));
  ListShowRequest show;
  show.kind = ListShowRequest::kNode;
  show.tab = -1;
  show.notifyWindow = nullptr;
  show.selectRecord = 1;
  show.nodeCode = 2;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS, reinterpret_cast<WPARAM>(&show));
  CLIFrameWnd* pageFrame = tabs->GetPageFrame();
  ASSERT_TRUE(DispatchUntil([&] { return pageFrame->GetCurrentRecordId() == 1; }));
  tabs->OnTabClick(1);
  CFormatView* view = pageFrame->GetFormatView();
  ASSERT_TRUE(DispatchUntil([&] {
    return view->IsShownOnScreen() && view->GetShownUrl().find("Literature") != std::string::npos &&
           !view->GetWebView()->IsBusy();
  })) << view->GetShownUrl();
  // Shown with its tab, the page is drawn (it stayed blank here too).
  ASSERT_TRUE(Folivex::Test::DispatchUntil([&] { return Colours(CaptureScreenArea(view->GetScreenRect())) >= 3; }))
      << "the page was not drawn";
  Settle(view);
  const wxRect pane = view->GetScreenRect();
  const wxImage before = CaptureScreenArea(pane);
  Folivex::Test::SaveScreenArea(frame->GetScreenRect(), "repaint-before.png");

  // The user picks 选择其他著录格式 and cancels the chooser.
  auto* box = static_cast<wxComboBox*>(pageFrame->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatBox));
  const int other = box->FindString(wxString::FromUTF8(COutputFormatChoice::kChooseOther));
  ASSERT_NE(other, wxNOT_FOUND);
  int covered = 0;
  Folivex::Test::OnModal<FolIO::CitFormatChooserDlg> user([&](FolIO::CitFormatChooserDlg& dialog) {
    // Over the view wherever the main window stands (its size and place
    // are the last run's).
    dialog.Move(pane.GetPosition() + wxPoint(20, 10));
    Folivex::Test::DispatchUntil([&] { return (covered = DifferentPixels(before, CaptureScreenArea(pane))) > 0; });
    Settle(&dialog);
    Folivex::Test::SaveScreenArea(frame->GetScreenRect(), "repaint-chooser-open.png");
    dialog.EndModal(wxID_CANCEL);
  });
  box->SetSelection(other);
  wxCommandEvent event(wxEVT_COMBOBOX, CLIFrameWnd::kFormatBox);
  event.SetEventObject(box);
  box->GetEventHandler()->ProcessEvent(event);
  ASSERT_EQ(user.Count(), 1);
  ASSERT_GT(covered, 0) << "the chooser did not stand over the view";
  EXPECT_TRUE(RedrawnAsBefore(pane, before));
  Folivex::Test::SaveScreenArea(frame->GetScreenRect(), "repaint-after.png");

  // A popup over the page (a list's drop-down, a tooltip) shown and gone.
  auto* popup = new wxPopupWindow(frame);
  popup->SetBackgroundColour(*wxRED);
  popup->SetSize(wxRect(pane.GetPosition() + wxPoint(20, 10), wxSize(pane.width / 2, pane.height / 2)));
  popup->Show();
  ASSERT_TRUE(DispatchUntil([&] { return DifferentPixels(before, CaptureScreenArea(pane)) > 0; }))
      << "the popup did not show over the page";
  popup->Hide();
  popup->Destroy();
  EXPECT_TRUE(RedrawnAsBefore(pane, before));
  Folivex::Test::SaveScreenArea(frame->GetScreenRect(), "repaint-after-popup.png");
  Close();
}

}  // namespace
