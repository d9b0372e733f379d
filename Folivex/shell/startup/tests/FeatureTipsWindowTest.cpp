// The tip windows: a tip picture shaped and placed by its arrow, its link,
// and the main frame's choice of tips over the real ribbon, with a
// screenshot of a tip over it.
#include <gtest/gtest.h>

#include "tests/support/EventWait.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/image.h>

#include "Folivex/core/UseHabit.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "Folivex/shell/startup/TipDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/FeatureTips.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/Profile.h"
#include "SRC/XmlDocument.h"
#include "Folivex/ui/controls/HyperLink.h"
#include "tests/support/MapRecorder.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

using Folivex::Test::DispatchUntil;

std::string Items(std::initializer_list<std::pair<const char*, const char*>> items) {
  std::string text;
  for (const auto& [name, marks] : items) text += std::string("<Item name=\"") + name + "\" " + marks + "/>";
  return text;
}

constexpr const char* kOpen = R"(Clicked="FALSE" Displaying="FALSE")";
constexpr const char* kOpenShown = R"(Clicked="FALSE" Displaying="TRUE")";
constexpr const char* kDismissed = R"(Clicked="TRUE" Displaying="FALSE")";

// As the screen shows it, 我知道了 is text in the link colour on the
// picture's colour: mostly background, strokes of the link, never one solid
// block.
void ExpectReadableLink(CTipDlg* tip) {
  auto* link = static_cast<CHyperLink*>(tip->FindWindow(CTipDlg::kLinkId));
  ASSERT_TRUE(link);
  const auto near = [](const wxColour& a, unsigned char r, unsigned char g, unsigned char b) {
    return std::abs(a.Red() - r) + std::abs(a.Green() - g) + std::abs(a.Blue() - b) < 60;
  };
  const wxColour back = tip->GetBackgroundColour();
  const wxColour text = link->CurrentColour();
  int backs = 0;
  int strokes = 0;
  int all = 0;
  // A busy machine maps the tip well before it is drawn: the screen is read
  // again until the link's place shows strokes of its colour.
  const bool drawn = DispatchUntil([&] {
    const wxImage shown = Folivex::Test::CaptureScreenArea(link->GetScreenRect());
    if (!shown.IsOk()) return false;
    backs = strokes = 0;
    all = shown.GetWidth() * shown.GetHeight();
    for (int y = 0; y < shown.GetHeight(); ++y)
      for (int x = 0; x < shown.GetWidth(); ++x) {
        const unsigned char r = shown.GetRed(x, y), g = shown.GetGreen(x, y), b = shown.GetBlue(x, y);
        if (near(back, r, g, b)) ++backs;
        else if (near(text, r, g, b)) ++strokes;
      }
    return strokes > 0;
  });
  if (!drawn)
    ADD_FAILURE() << "no stroke of the link was seen; the tip " << (tip->IsAlive() ? "lives" : "ended")
                  << (tip->IsShown() ? ", shown" : ", hidden") << (tip->IsCounting() ? ", drawn" : ", never drawn")
                  << " at " << tip->GetScreenRect().x << "," << tip->GetScreenRect().y << "; the screen there: "
                  << Folivex::Test::SaveScreenArea(link->GetScreenRect(), "tip-link-unread.png").string()
                  << ", the whole screen: "
                  << Folivex::Test::SaveScreenArea(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "tip-link-unread-screen.png").string();
  // Anti-aliased strokes blend into the background: about 60 % of the
  // link's area stays background, 3 % is the link colour itself.
  EXPECT_GT(backs, all * 2 / 5) << strokes << " strokes of " << all;
  EXPECT_LT(backs, all * 19 / 20) << strokes << " strokes of " << all;
  EXPECT_GT(strokes, all / 100) << backs << " background of " << all;
}

class TipDlgTest : public testing::Test {
 protected:
  TipDlgTest() {
    folder_.CopyFromBuild("image/tip");
    owner_ = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(600, 400));
    owner_->Show();
    tip_ = new CTipDlg(owner_);
  }
  ~TipDlgTest() override {
    owner_->Destroy();
    wxYield();
  }
  // Each shipped tip picture in a tip of its kind, shown on the screen.
  void OnEveryPicture(const std::function<void(CTipDlg*)>& check) {
    for (const char* picture : {"Advance.bmp", "Browse.bmp", "ClassLabel.bmp", "CustomLocalSearch.bmp", "Dir.bmp",
                                "FullTextTranslate.bmp", "LiterSearch.bmp", "Note.bmp", "OpenDB.bmp", "Product.bmp"}) {
      SCOPED_TRACE(picture);
      CTipDlg* tip = new CTipDlg(owner_);
      tip->SetTipKind(picture);
      tip->Show(picture, wxPoint(300, 200));
      ASSERT_TRUE(DispatchUntil([&] { return tip->IsShownOnScreen(); }));
      check(tip);
      tip->EndTip();
    }
  }
  std::string Clicked(const char* path) const {
    CXmlDocument document;
    document.Load(folder_.Path() / "userconfig.xml");
    return document.SelectElement(path).GetAttribute("Clicked");
  }

  TempProgramFolder folder_;
  wxFrame* owner_ = nullptr;
  CTipDlg* tip_ = nullptr;
};

TEST_F(TipDlgTest, ArrowTipLiesOnTheAnchor) {
  struct Case {
    const char* picture;
    wxPoint anchor;
    wxPoint expected;
  };
  // The arrows are drawn 32 pixels along the top edge or down the left one.
  const Case cases[] = {{"OpenDB.bmp", {300, 200}, {268, 200}}, {"Advance.bmp", {300, 200}, {300, 168}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    CTipDlg* tip = new CTipDlg(owner_);
    tip->SetTipKind(c.picture);
    EXPECT_EQ(tip->Show(c.picture, c.anchor), 1);
    ASSERT_TRUE(DispatchUntil([&] { return tip->IsShownOnScreen(); }));
    EXPECT_EQ(tip->GetArrowOffset(), 32);
    EXPECT_EQ(tip->GetScreenPosition(), c.expected);
    const wxImage picture(wxString::FromUTF8((folder_.Path() / "image" / "tip" / c.picture).string()));
    EXPECT_EQ(tip->GetClientSize(), picture.GetSize());
    tip->MoveTo(c.anchor.x + 10, c.anchor.y + 20);
    EXPECT_EQ(tip->GetScreenPosition(), c.expected + wxPoint(10, 20));
    // Following its window does not bring back a tip put away.
    tip->Hide();
    tip->MoveTo(c.anchor.x, c.anchor.y);
    EXPECT_EQ(tip->GetScreenPosition(), c.expected);
    EXPECT_FALSE(tip->IsShown());
  }
}

// The display shows the tip's picture the moment the tip is mapped, before
// the program handled any event of it (no paint has run): a busy program
// showed a black box there until its first paint.
TEST_F(TipDlgTest, ThePictureIsOnTheScreenBeforeTheFirstPaint) {
  Folivex::Test::MapRecorder recorder;
  ASSERT_TRUE(recorder.IsListening());
  tip_->SetTipKind("OpenDB.bmp");
  tip_->Show("OpenDB.bmp", wxPoint(300, 200));
  const unsigned long window = Folivex::Test::WindowManager::XWindowOf(tip_);
  ASSERT_NE(window, 0u);
  const wxRect area = tip_->GetScreenRect();
  const auto mapped = [&] {
    for (const Folivex::Test::MappedWindow& seen : recorder.Mapped())
      if (seen.id == window) return true;
    return false;
  };
  // Reading the screen sends the program's requests to the display and
  // waits for them; no event of the program is handled meanwhile. The
  // screen read after the map was seen shows the tip as mapped.
  wxImage shown;
  bool wasMapped = false;
  ASSERT_TRUE(Folivex::Test::PollUntil([&] {
    const bool before = wasMapped;
    wasMapped = mapped();
    shown = Folivex::Test::CaptureScreenArea(area);
    return before;
  })) << "the tip was never mapped";
  EXPECT_FALSE(tip_->IsCounting()) << "the tip was painted: the check saw nothing";
  const wxImage picture(wxString::FromUTF8((folder_.Path() / "image" / "tip" / "OpenDB.bmp").string()));
  ASSERT_EQ(shown.GetSize(), picture.GetSize());
  int body = 0;
  int same = 0;
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const unsigned char r = picture.GetRed(x, y), g = picture.GetGreen(x, y), b = picture.GetBlue(x, y);
      if (r == 255 && g == 0 && b == 255) continue;  // outside the tip's shape
      ++body;
      if (std::abs(shown.GetRed(x, y) - r) + std::abs(shown.GetGreen(x, y) - g) + std::abs(shown.GetBlue(x, y) - b) < 24)
        ++same;
    }
  EXPECT_GT(same, body * 19 / 20) << same << " of " << body << " pixels as the picture has them; the screen: "
                                  << Folivex::Test::SaveScreenArea(area, "tip-before-paint.png").string();
}

// Every shipped tip picture keeps its 我知道了 link wholly on the picture,
// where its kind's offset puts it.
TEST_F(TipDlgTest, TheLinkLiesOnEveryPicture) {
  OnEveryPicture([](CTipDlg* tip) {
    const wxRect link = tip->FindWindow(CTipDlg::kLinkId)->GetRect();
    EXPECT_TRUE(wxRect(tip->GetClientSize()).Contains(link)) << link.x << "," << link.y << " " << link.width << "x"
                                                             << link.height;
  });
}

// Under a window manager, on every picture.
TEST_F(TipDlgTest, TheLinkIsReadableOnEveryPicture) {
  Folivex::Test::WindowManager manager;
  ASSERT_TRUE(manager.IsRunning()) << manager.Error();
  // The manager takes the owner, shown before it started, as it starts: a
  // tip opened meanwhile was seen never mapped, the screen black. (Hiding
  // the owner and showing it again once the manager runs is no cure: the
  // owner was then never taken at all.)
  ASSERT_TRUE(Folivex::Test::WaitFor(
      [&] { return std::ranges::count(manager.Stacking(), Folivex::Test::WindowManager::XWindowOf(owner_)) == 1; },
      "the window manager to take the owner", [&] {
        std::string seen = std::string("the owner ") + (owner_->IsShown() ? "shown" : "hidden") + ", managed:";
        for (const unsigned long window : manager.Stacking()) seen += " " + std::to_string(window);
        return seen;
      }));
  OnEveryPicture(ExpectReadableLink);
}

// A busy display draws a tip late: its time counts from its first drawing,
// so that it never ends before the user could see it.
TEST_F(TipDlgTest, TheTimeCountsFromTheFirstDrawing) {
  tip_->SetTipKind("OpenDB.bmp");
  tip_->Show("OpenDB.bmp", wxPoint(300, 200));
  EXPECT_FALSE(tip_->IsCounting()) << "counting before it was drawn";
  EXPECT_TRUE(Folivex::Test::WaitFor([&] { return tip_->IsCounting(); }, "the tip drawn"));
  EXPECT_TRUE(tip_->IsAlive());
}

TEST_F(TipDlgTest, MissingPictureStillShowsAndTheTimeEndsIt) {
  EXPECT_FALSE(tip_->IsUsed());
  EXPECT_EQ(tip_->Show("Missing.bmp", wxPoint(100, 100)), 1);
  EXPECT_TRUE(tip_->IsShown());
  EXPECT_TRUE(tip_->IsUsed());
  EXPECT_TRUE(tip_->IsAlive());
  tip_->EndTip();
  EXPECT_FALSE(tip_->IsShown());
  EXPECT_FALSE(tip_->IsAlive());
  EXPECT_TRUE(tip_->IsUsed()) << "a tip shows once";
}

TEST_F(TipDlgTest, LinkHidesTheTipAndRecordsIt) {
  folder_.WriteFile("userconfig.xml", "<userconfig><TipWnd><TAB_LI>" + Items({{"OpenDB", kOpen}, {"Note", kOpenShown}}) +
                                          "</TAB_LI><TAB_SEARCH>" + Items({{"Browse", kOpenShown}}) +
                                          "</TAB_SEARCH></TipWnd></userconfig>");
  tip_->SetTipKind("Note.bmp");
  tip_->Show("Note.bmp", wxPoint(200, 100));
  wxCommandEvent click(wxEVT_BUTTON, CTipDlg::kLinkId);
  tip_->GetEventHandler()->ProcessEvent(click);
  EXPECT_FALSE(tip_->IsShown());
  EXPECT_EQ(Clicked("TipWnd/TAB_LI/Item[name='Note']"), "TRUE");
  EXPECT_EQ(Clicked("TipWnd/TAB_LI/Item[name='OpenDB']"), "FALSE");

  CTipDlg* browse = new CTipDlg(owner_);
  browse->SetTipKind("Browse.bmp");
  browse->Show("Browse.bmp", wxPoint(200, 100));
  browse->OnLinkClicked();
  EXPECT_EQ(Clicked("TipWnd/TAB_SEARCH/Item"), "TRUE");
}

class MainFrameTipsTest : public testing::Test {
 protected:
  void Open(const std::string& literatureTips) {
    folder_.CopyFromBuild("image/tip");
    folder_.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN><TipWnd><TAB_LI>" + literatureTips +
                                            "</TAB_LI><TAB_SEARCH>" + Items({{"Browse", kOpen}}) +
                                            "</TAB_SEARCH></TipWnd></userconfig>");
    CUseHabit::ResetInstance();  // the recorder of this test's program folder
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame());
    frame_->SetPlacement({40, 40, 1100, 700});
    frame_->Show();
    ASSERT_TRUE(DispatchUntil([&] { return frame_->GetMainSplitter()->GetClientSize().x > 500; }));
  }
  ~MainFrameTipsTest() override {
    if (frame_) frame_->Destroy();
    wxYield();
  }
  std::string Attribute(const char* path, const char* name) const {
    CXmlDocument document;
    document.Load(folder_.Path() / "userconfig.xml");
    return document.SelectElement(path).GetAttribute(name);
  }

  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
  CLIFrameWnd* FindLiteratureFrame() const {
    std::vector<wxWindow*> pending{frame_};
    while (!pending.empty()) {
      wxWindow* window = pending.back();
      pending.pop_back();
      if (auto* literature = dynamic_cast<CLIFrameWnd*>(window)) return literature;
      for (wxWindow* child : window->GetChildren()) pending.push_back(child);
    }
    return nullptr;
  }

  CMainFrame* frame_ = nullptr;
};

TEST_F(MainFrameTipsTest, NextLiteratureTipPointsAtItsButtonAndLeavesWithTheTab) {
  Open(Items({{"LiterSearch", kOpen}, {"Product", kOpenShown}, {"ClassLabel", kOpen}}));
  frame_->ShowTabTip();
  CTipDlg* tip = frame_->GetTip(FeatureTips::kLiteratureTip);
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->GetTipKind(), 6);
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='ClassLabel']", "Displaying"), "TRUE");
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='Product']", "Displaying"), "FALSE");
  const wxRect button = frame_->GetRibbon()->GetCommandScreenRect(CommandIds::kClassLabels);
  ASSERT_FALSE(button.IsEmpty());
  ASSERT_TRUE(DispatchUntil([&] { return tip->IsShownOnScreen(); }));
  EXPECT_EQ(tip->GetScreenPosition(),
            wxPoint(button.x + button.width / 2 + 2 - tip->GetArrowOffset(), button.GetBottom()));
  // The tip is a window of its own above the frame: the screen shows both,
  // the tip with its link and the button it points at.
  ExpectReadableLink(tip);
  EXPECT_GT(Folivex::Test::InkPixels(Folivex::Test::CaptureScreenArea(button)), 20) << "the button is not drawn";
  Folivex::Test::SaveScreenArea(frame_->GetScreenRect(), "feature-tip-over-ribbon.png");

  frame_->ShowTabTip();
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='ClassLabel']", "Displaying"), "TRUE") << "a tip shows once";

  // Another tab: the tip goes and counts as seen.
  frame_->GetRibbon()->SetActivePage(static_cast<size_t>(frame_->GetRibbon()->IndexOfTab(13)));
  wxRibbonBarEvent changed(wxEVT_RIBBONBAR_PAGE_CHANGED, frame_->GetRibbon()->GetId(),
                           frame_->GetRibbon()->GetPage(2));
  changed.SetEventObject(frame_->GetRibbon());
  frame_->GetRibbon()->GetEventHandler()->ProcessEvent(changed);
  EXPECT_FALSE(tip->IsShown());
  // Only the tip of the search tab counts as seen when the user goes to
  // another tab: the tip shown here was another.
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='LiterSearch']", "Clicked"), "FALSE");
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='ClassLabel']", "Clicked"), "FALSE");
}

void ChooseTab(CMainFrame* frame, int tabId) {
  CRibbonBar* ribbon = frame->GetRibbon();
  const int index = ribbon->IndexOfTab(tabId);
  ribbon->SetActivePage(static_cast<size_t>(index));
  wxRibbonBarEvent changed(wxEVT_RIBBONBAR_PAGE_CHANGED, ribbon->GetId(), ribbon->GetPage(index));
  changed.SetEventObject(ribbon);
  ribbon->GetEventHandler()->ProcessEvent(changed);
}

// The tip "在线检索" points into the tab of the online searches (it pointed
// at the first tab) and counts as seen when the user goes there.
TEST_F(MainFrameTipsTest, TheSearchTabTipPointsIntoItsTabAndLeavesSeen) {
  Open(Items({{"LiterSearch", kOpen}, {"OpenDB", kOpen}}));
  frame_->ShowTabTip();
  CTipDlg* tip = frame_->GetTip(FeatureTips::kLiteratureTip);
  ASSERT_TRUE(tip->IsShown());
  ASSERT_EQ(tip->GetTipKind(), 0);
  const wxRect tab = frame_->GetRibbon()->GetTabScreenRect(12);
  ASSERT_FALSE(tab.IsEmpty());
  ASSERT_TRUE(DispatchUntil([&] { return tip->IsShownOnScreen() && tip->GetScreenPosition().y == tab.GetBottom(); }));
  const wxPoint arrow = tip->GetScreenPosition() + wxPoint(tip->GetArrowOffset(), 0);
  EXPECT_TRUE(tab.Contains(arrow)) << arrow.x << "," << arrow.y << " outside " << tab.x << "," << tab.y << " "
                                   << tab.width << "x" << tab.height;
  ChooseTab(frame_, 12);
  EXPECT_FALSE(tip->IsShown());
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='LiterSearch']", "Clicked"), "TRUE");
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='OpenDB']", "Clicked"), "FALSE");
}

// Each tip's arrow lies on the control its text describes: 产品推荐 ("更多医学
// 文献工具，在这里了解") on the button 软件推荐, 打开数据库 on its quick-access
// control, 分类标签 on its ribbon button; its link is readable over the main
// window.
TEST_F(MainFrameTipsTest, EachTipsArrowLiesOnItsControl) {
  struct Case {
    const char* name;
    int kind;
    std::function<wxRect(CMainFrame*)> control;
    // The quick-access row the user chose; empty: the one the frame has.
    std::vector<int> quickAccess;
  };
  const Case cases[] = {
      {"Product", 5,
       [](CMainFrame* frame) { return frame->GetQuickAccessBar()->GetToolScreenRect(CommandIds::kRecommendedSoftware); },
       {}},
      // 打开数据库 is on the row only when the user put it there.
      {"OpenDB", 1,
       [](CMainFrame* frame) { return frame->GetQuickAccessBar()->GetToolScreenRect(CommandIds::kOpenDatabase); },
       {CommandIds::kOpenDatabase}},
      {"ClassLabel", 6,
       [](CMainFrame* frame) { return frame->GetRibbon()->GetCommandScreenRect(CommandIds::kClassLabels); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tip window shows one tip in its life: each case its own frame.
    if (frame_) frame_->Destroy();
    wxYield();
    Open(Items({{c.name, kOpen}}));
    if (!c.quickAccess.empty()) {
      frame_->GetQuickAccessBar()->SetQuickAccessControls(c.quickAccess);
      ASSERT_TRUE(DispatchUntil([&] { return !c.control(frame_).IsEmpty(); }));
    }
    frame_->ShowTabTip();
    CTipDlg* tip = frame_->GetTip(FeatureTips::kLiteratureTip);
    ASSERT_TRUE(tip->IsShown());
    ASSERT_EQ(tip->GetTipKind(), c.kind);
    const wxRect control = c.control(frame_);
    ASSERT_FALSE(control.IsEmpty());
    ASSERT_TRUE(DispatchUntil([&] { return tip->IsShownOnScreen(); }));
    const wxPoint arrow = tip->GetScreenPosition() + wxPoint(tip->GetArrowOffset(), 0);
    EXPECT_TRUE(control.Contains(arrow)) << arrow.x << "," << arrow.y << " outside " << control.x << "," << control.y
                                         << " " << control.width << "x" << control.height;
    ExpectReadableLink(tip);
  }
}

// 我知道了 on one tip, then another tab: the record names that tip alone.
TEST_F(MainFrameTipsTest, ADismissedTipIsTheOnlyOneRecorded) {
  Open(Items({{"LiterSearch", kOpen}, {"OpenDB", kOpenShown}, {"ClassLabel", kOpen}}));
  frame_->ShowTabTip();
  CTipDlg* tip = frame_->GetTip(FeatureTips::kLiteratureTip);
  ASSERT_TRUE(tip->IsShown());
  ASSERT_EQ(tip->GetTipKind(), 6);
  tip->OnLinkClicked();
  ChooseTab(frame_, 13);
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='ClassLabel']", "Clicked"), "TRUE");
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='LiterSearch']", "Clicked"), "FALSE");
  EXPECT_EQ(Attribute("TipWnd/TAB_LI/Item[name='OpenDB']", "Clicked"), "FALSE");
}

TEST_F(MainFrameTipsTest, ToolbarTipsPointAtTheLiteratureFrameWhileItIsShown) {
  Open(Items({{"FullTextTranslate", kOpen}, {"Note", kOpen}}));
  CLIFrameWnd* literature = FindLiteratureFrame();
  ASSERT_TRUE(literature);
  ASSERT_TRUE(DispatchUntil([&] { return literature->IsShownOnScreen(); }));
  // A tool the editing bar has no room for points at nothing: the window is
  // made wide enough for "翻译".
  frame_->SetSize(wxSize(1280, 700));
  ASSERT_TRUE(DispatchUntil([&] { return !literature->GetTipAnchorRect1().IsEmpty(); }));
  CTipDlg* tip = frame_->GetTip(FeatureTips::kLiteratureTip);
  frame_->ShowTabTip();
  ASSERT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->GetTipKind(), 2);
  const wxRect tool = literature->GetTipAnchorRect1();
  ASSERT_FALSE(tool.IsEmpty());
  EXPECT_EQ(frame_->GetTipAnchor(FeatureTips::kLiteratureTip), wxPoint(tool.x + tool.width / 2, tool.GetBottom()));

  // Hidden with its pane, the toolbar points at nothing and the next tip waits.
  tip->Hide();
  literature->GetParent()->Hide();
  ASSERT_TRUE(DispatchUntil([&] { return !literature->IsShownOnScreen(); }));
  EXPECT_TRUE(literature->GetTipAnchorRect2().IsEmpty());
  frame_->ShowTabTip();
  EXPECT_FALSE(tip->IsShown());
}

TEST_F(MainFrameTipsTest, TipWithoutAnchorIsNotShown) {
  // The search tree is not there: its tips point at nothing.
  Open(Items({{"LiterSearch", kDismissed}}));
  EXPECT_FALSE(frame_->GetTipAnchor(FeatureTips::kSearchTip));
  EXPECT_FALSE(frame_->GetTipAnchor(FeatureTips::kBrowserTip));
}

TEST_F(MainFrameTipsTest, CreationMakesAndSavesTheUsageRecordWithTheFirstTab) {
  Open(Items({{"LiterSearch", kDismissed}}));
  CXmlDocument saved;
  ASSERT_TRUE(saved.Load(folder_.Path() / "UseHabit.xml"));
  const CElement record = saved.SelectElement("Record");
  EXPECT_EQ(record.GetAttribute("Soft"), "Folivex");
  EXPECT_FALSE(record.GetAttribute("OsVer").empty());
  EXPECT_FALSE(record.GetAttribute("StartTime").empty());
  EXPECT_EQ(record.GetChild("LI_MANAGE").GetAttribute("Count"), "1");
  frame_->Close();
  frame_ = nullptr;
  wxYield();
  ASSERT_TRUE(saved.Load(folder_.Path() / "UseHabit.xml"));
  EXPECT_FALSE(saved.SelectElement("Record").GetAttribute("EndTime").empty()) << "completed at close";
  EXPECT_EQ(saved.SelectElement("Record").GetAttribute("UserId"), "");
}

TEST_F(MainFrameTipsTest, AllDismissedShowsNothing) {
  Open(Items({{"LiterSearch", kDismissed}, {"OpenDB", kDismissed}}));
  frame_->ShowTabTip();
  EXPECT_FALSE(frame_->GetTip(FeatureTips::kLiteratureTip)->IsUsed());
}

}  // namespace
