// Modal dialogs placed over the window they belong to, shown for real.
#include "Folivex/ui/DialogCentring.h"

#include <cstdlib>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

namespace {

wxPoint Centre(const wxRect& rect) { return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2); }

// A dialog whose owner is a narrow pane at the left edge of its window, as
// the folder tree is, or a pane not shown, centred on that owner by its
// maker: it stands over the middle of the window, not half off it at the
// screen's edge or at its corner. One its maker put elsewhere stays there.
TEST(DialogCentring, ADialogCentredOnAPaneStandsOverItsWindow) {
  CDialogCentring::Instance();
  ModalWatchdog watchdog;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxSize(900, 600));
  auto* pane = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(150, -1));
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(pane, 0, wxEXPAND);
  sizer->AddStretchSpacer();
  frame->SetSizer(sizer);
  frame->Show();
  ASSERT_TRUE(Folivex::Test::DispatchUntil([&] { return pane->IsShownOnScreen(); }));

  wxRect shown;
  OnModal<wxDialog> user([&](wxDialog& dialog) {
    shown = dialog.GetScreenRect();
    dialog.EndModal(wxID_CANCEL);
  });
  {
    wxDialog dialog(pane, wxID_ANY, "centred on the pane", wxDefaultPosition, wxSize(500, 300));
    dialog.CentreOnParent();
    dialog.ShowModal();
  }
  const wxPoint middle = Centre(frame->GetScreenRect());
  EXPECT_LE(std::abs(Centre(shown).x - middle.x), 2) << shown.x << "," << shown.y;
  EXPECT_LE(std::abs(Centre(shown).y - middle.y), 2) << shown.x << "," << shown.y;

  // One nobody placed (the folder chooser): the same.
  {
    wxDialog dialog(pane, wxID_ANY, "not placed", wxDefaultPosition, wxSize(360, 440));
    dialog.ShowModal();
  }
  EXPECT_LE(std::abs(Centre(shown).x - middle.x), 2) << shown.x << "," << shown.y;
  EXPECT_LE(std::abs(Centre(shown).y - middle.y), 2) << shown.x << "," << shown.y;

  // A pane that is not shown (a page in waiting) as the owner: the same.
  auto* hidden = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(120, 80));
  hidden->Hide();
  {
    wxDialog dialog(hidden, wxID_ANY, "centred on a hidden pane", wxDefaultPosition, wxSize(300, 200));
    dialog.CentreOnParent();
    dialog.ShowModal();
  }
  EXPECT_LE(std::abs(Centre(shown).x - middle.x), 2) << shown.x << "," << shown.y;
  EXPECT_LE(std::abs(Centre(shown).y - middle.y), 2) << shown.x << "," << shown.y;

  {
    wxDialog dialog(pane, wxID_ANY, "placed", wxPoint(300, 250), wxSize(500, 300));
    dialog.ShowModal();
  }
  EXPECT_EQ(shown.GetPosition(), wxPoint(300, 250));
  EXPECT_FALSE(watchdog.Fired());
  frame->Destroy();
}

}  // namespace
