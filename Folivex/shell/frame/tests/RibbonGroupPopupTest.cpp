// A group of the ribbon that had no room opens as a popup; the window grown
// while it is open shows the group with its buttons again. At the usual
// window widths every button of the first tab lies whole in its group,
// above the group's caption.
#include "Folivex/shell/frame/RibbonBar.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/uiaction.h>
#include <wx/frame.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/ui/CommandIds.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::DispatchUntil;

wxRibbonPanel* FindGroup(wxWindow* parent, const wxString& caption) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* panel = dynamic_cast<wxRibbonPanel*>(child); panel && panel->GetLabel() == caption) return panel;
    if (wxRibbonPanel* found = FindGroup(child, caption)) return found;
  }
  return nullptr;
}

// A frame of the given width holding the ribbon alone, its advanced groups
// shown; the frame is the caller's to destroy.
CRibbonBar* ShowRibbon(int width, wxFrame*& frame) {
  frame = new wxFrame(nullptr, wxID_ANY, "ribbon", wxPoint(0, 0), wxSize(width, 220));
  auto* ribbon = new CRibbonBar(frame);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(ribbon, 0, wxEXPAND);
  frame->SetSizer(sizer);
  if (!ribbon->AreAdvancedGroupsShown()) ribbon->ToggleAdvancedGroups();
  frame->Show();
  frame->Layout();
  return ribbon;
}

TEST(RibbonGroupPopup, AGroupOpenAsAPopupKeepsItsButtonsWhenTheWindowGrows) {
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("userconfig.xml");
  wxFrame* frame = nullptr;
  CRibbonBar* ribbon = ShowRibbon(700, frame);
  wxRibbonPanel* group = FindGroup(ribbon, wxString::FromUTF8("数据库操作"));
  ASSERT_TRUE(group);
  ASSERT_TRUE(DispatchUntil([&] { return group->IsShownOnScreen() && group->IsMinimised(); }))
      << "a narrow window shows the group as its drop-down";
  ASSERT_TRUE(group->ShowExpanded());
  ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(CommandIds::kOpenDatabase).IsEmpty(); }))
      << "the popup shows the group's buttons";

  frame->SetSize(wxSize(1600, 220));
  EXPECT_TRUE(DispatchUntil([&] {
    return !group->IsMinimised() && !group->GetExpandedPanel() &&
           group->GetScreenRect().Contains(ribbon->GetCommandScreenRect(CommandIds::kOpenDatabase));
  })) << "minimised " << group->IsMinimised() << ", popup " << (group->GetExpandedPanel() != nullptr);
  frame->Destroy();
}

TEST(RibbonGroupLayout, EveryButtonOfTheFirstTabLiesAboveItsGroupsCaption) {
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("userconfig.xml");
  for (const int width : {1280, 1600}) {
    SCOPED_TRACE(width);
    wxFrame* frame = nullptr;
    CRibbonBar* ribbon = ShowRibbon(width, frame);
    const auto& groups = RibbonLayout::Tabs().front().groups;
    ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(groups.back().controls.back().id).IsEmpty(); }))
        << "the last group is shown";
    for (std::size_t index = 0; index < groups.size(); ++index) {
      const RibbonLayout::Group& group = groups[index];
      // The caption of the group that shows the advanced groups changes.
      wxRibbonPanel* panel =
          FindGroup(ribbon, wxString::FromUTF8(ribbon->GetGroupCaption(RibbonLayout::kFirstTab, index)));
      ASSERT_TRUE(panel) << group.caption;
      // The part of the group above its caption.
      wxClientDC dc(panel);
      wxPoint at;
      const wxSize client = panel->GetArtProvider()->GetPanelClientSize(dc, panel, panel->GetSize(), &at);
      const wxRect above(panel->ClientToScreen(at), client);
      for (const RibbonLayout::Control& control : group.controls)
        EXPECT_TRUE(above.Contains(ribbon->GetCommandScreenRect(control.id)))
            << control.caption << " at " << ribbon->GetCommandScreenRect(control.id).GetBottom() << ", its group ends at "
            << above.GetBottom();
    }
    frame->Destroy();
  }
}

// A command that opens a dialog: while the dialog runs, the pointer's moves
// reach the dialog alone. Closed, it left the button lit and its black tip
// on the screen until the pointer came back; the button looks as before the
// pointer came, and no tip is left.
TEST(RibbonButtons, ADialogOfACommandLeavesNoButtonLitNorItsTip) {
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("userconfig.xml");
  Folivex::Test::ModalWatchdog watchdog;
  wxFrame* frame = nullptr;
  CRibbonBar* ribbon = ShowRibbon(1280, frame);
  // The whole first tab laid out, its last group too.
  const auto& groups = RibbonLayout::Tabs().front().groups;
  ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(groups.back().controls.back().id).IsEmpty(); }));
  const wxRect button = ribbon->GetCommandScreenRect(CommandIds::kNewRecord);
  ASSERT_FALSE(button.IsEmpty());
  const wxPoint centre(button.x + button.width / 2, button.y + button.height / 3);
  auto* bar = dynamic_cast<wxRibbonButtonBar*>(wxFindWindowAtPoint(centre));
  ASSERT_TRUE(bar);
  ASSERT_TRUE(Folivex::Test::WaitForPaint(frame));
  const wxImage unlit = Folivex::Test::CaptureScreenArea(button);

  int dialogs = 0;
  frame->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [&](wxRibbonButtonBarEvent&) {
    wxDialog dialog(frame, wxID_ANY, wxString::FromUTF8("新建"), wxPoint(700, 500), wxSize(300, 200));
    dialog.ShowModal();
  });
  wxUIActionSimulator mouse;
  // The user moves to the dialog and closes it there.
  Folivex::Test::OnModal<wxDialog> user([&](wxDialog& dialog) {
    ++dialogs;
    const wxRect shown = dialog.GetScreenRect();
    mouse.MouseMove(shown.x + shown.width / 2, shown.y + shown.height / 2);
    EXPECT_TRUE(Folivex::Test::DispatchInput());
    dialog.EndModal(wxID_OK);
  });

  mouse.MouseMove(centre);
  ASSERT_TRUE(Folivex::Test::DispatchInput());
  ASSERT_TRUE(DispatchUntil([&] { return bar->GetHoveredItem() != nullptr && bar->GetToolTip() != nullptr; }))
      << "the pointer lights the button and brings its tip";
  ASSERT_TRUE(Folivex::Test::ClickOnScreen(centre));
  ASSERT_TRUE(DispatchUntil([&] { return dialogs == 1 && !wxTopLevelWindows.empty(); }));
  ASSERT_TRUE(Folivex::Test::DispatchQueued());

  EXPECT_EQ(bar->GetHoveredItem(), nullptr) << "the button stays lit";
  EXPECT_EQ(bar->GetToolTip(), nullptr) << "the button's tip stays";
  ASSERT_TRUE(Folivex::Test::WaitForPaint(frame));
  const wxImage after = Folivex::Test::CaptureScreenArea(button);
  ASSERT_EQ(after.GetSize(), unlit.GetSize());
  // The bar's background shades a little with the window's activation; a
  // lit button is another colour.
  constexpr int kShade = 24;
  int differing = 0;
  for (int y = 0; y < after.GetHeight(); ++y)
    for (int x = 0; x < after.GetWidth(); ++x)
      if (std::abs(after.GetRed(x, y) - unlit.GetRed(x, y)) > kShade ||
          std::abs(after.GetGreen(x, y) - unlit.GetGreen(x, y)) > kShade ||
          std::abs(after.GetBlue(x, y) - unlit.GetBlue(x, y)) > kShade)
        ++differing;
  EXPECT_EQ(differing, 0) << "the button does not look as before the pointer came";
  EXPECT_FALSE(watchdog.Fired());
  frame->Destroy();
}

}  // namespace
