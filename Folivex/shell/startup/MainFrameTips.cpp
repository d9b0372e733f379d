// The main frame's first-use tips and usage record: which tip shows when,
// where its arrow points, how the tips follow the frame, and the record of
// "UseHabit.xml" made at creation and completed at close.

#include "Folivex/shell/frame/MainFrame.h"

#include <wx/app.h>

#include "Folivex/core/TipFlags.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LILeftFolderWnd.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/shell/database/FileUtilities.h"
#include "Folivex/shell/frame/FolivexApp.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "Folivex/shell/startup/TipDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/FeatureTips.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/Utility.h"

namespace {

// The tab tip waits until the frame has drawn itself once.
constexpr int kTabTipDelay = 500;
// Set until the first frame of the process is first shown.
bool firstShowing = true;

// Anchor rules of the literature tab's tips, by tip picture index.
enum LiteratureAnchor {
  kAnchorSearchTab = 0,
  kAnchorOpenDatabaseTool = 1,
  kAnchorFulltextTool = 2,
  kAnchorNoteTool = 3,
  kAnchorStrategyNode = 4,
  kAnchorSoftwareButton = 5,
  kAnchorClassLabelButton = 6,
  kAnchorCollapseGroup = 7,
};
constexpr int kBrowseTipIndex = 8;

std::optional<wxPoint> CentreBottom(const wxRect& rect) {
  if (rect.IsEmpty()) return std::nullopt;
  return wxPoint(rect.x + rect.width / 2, rect.GetBottom());
}

// The literature page frame lies deep inside the literature panel, which the
// right view's pages host in turn: look for it by type, not by path.
const CLIFrameWnd* FindLiteratureFrame(const wxWindow* parent) {
  for (const wxWindow* child : parent->GetChildren()) {
    if (const auto* frame = dynamic_cast<const CLIFrameWnd*>(child)) return frame;
    if (const CLIFrameWnd* frame = FindLiteratureFrame(child)) return frame;
  }
  return nullptr;
}

}  // namespace

void CMainFrame::CreateTips() {
  for (CTipDlg*& tip : tips_) tip = new CTipDlg(this);
  tipTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowTabTip(); });
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown() || !firstShowing) return;
    firstShowing = false;
    tipTimer_.StartOnce(kTabTipDelay);
  });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    event.Skip();
    OnMoveTips();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    FollowTip(FeatureTips::kBrowserTip);
  });
  // Bound after the frame's own handler, so it runs first and passes on.
  Bind(wxEVT_RIBBONBAR_PAGE_CHANGED, [this](wxRibbonBarEvent& event) {
    event.Skip();
    OnRibbonTabClick();
  });
}

CTipDlg* CMainFrame::GetTip(int tip) const {
  return tip >= FeatureTips::kLiteratureTip && tip <= FeatureTips::kBrowserTip ? tips_[tip - 1] : nullptr;
}

void CMainFrame::ShowFeatureTip(CXmlDocument& document, const char* group, CTipDlg* tip, int kind) {
  if (!tip || tip->IsUsed()) return;
  const std::string picture = FeatureTips::PickFeatureTip(document, group, kind);
  if (picture.empty()) return;
  tip->SetTipKind(picture);
  // A tip that would point at nothing is not shown: its control or window
  // is not there.
  if (const std::optional<wxPoint> anchor = GetTipAnchor(kind)) tip->Show(picture, *anchor);
  document.Save();
}

void CMainFrame::ShowTabTip() {
  CXmlDocument document;
  if (!document.Load(Platform::SettingsPath("userconfig.xml"))) return;
  const int tab = GetCurRibbonTabId();
  if (tab == RibbonLayout::kFirstTab + 1)
    ShowFeatureTip(document, FeatureTips::kSearchGroup, GetTip(FeatureTips::kSearchTip), FeatureTips::kSearchTip);
  else if (tab == RibbonLayout::kFirstTab)
    ShowFeatureTip(document, FeatureTips::kLiteratureGroup, GetTip(FeatureTips::kLiteratureTip),
                   FeatureTips::kLiteratureTip);
}

void CMainFrame::ShowBrowserTip(std::function<std::optional<ScreenRect>()> anchor) {
  // The page that asks is the one the tip points at, whichever page was
  // made last.
  browserTipAnchor_ = std::move(anchor);
  CXmlDocument document;
  if (!document.Load(Platform::SettingsPath("userconfig.xml"))) return;
  if (CTipDlg* search = GetTip(FeatureTips::kSearchTip); search->IsAlive()) search->Hide();
  ShowFeatureTip(document, FeatureTips::kBrowserGroup, GetTip(FeatureTips::kBrowserTip), FeatureTips::kBrowserTip);
}

void CMainFrame::HideSearchTreeTip() {
  if (CTipDlg* search = GetTip(FeatureTips::kSearchTip); search && search->IsAlive()) search->Hide();
}

LRESULT CMainFrame::OnRibbonTabClick() {
  const int tab = GetCurRibbonTabId();
  if (tab == RibbonLayout::kFirstTab || tab == RibbonLayout::kFirstTab + 1) ShowTabTip();
  if (CTipDlg* search = GetTip(FeatureTips::kSearchTip); tab != RibbonLayout::kFirstTab + 1 && search->IsAlive())
    search->Hide();
  if (CTipDlg* literature = GetTip(FeatureTips::kLiteratureTip);
      tab != RibbonLayout::kFirstTab && literature->IsAlive()) {
    // Another tab chosen while the tip of the search tab shows: the user
    // found it. Another tip leaving with its tab is not marked seen, nor
    // one dismissed before: each "Clicked" belongs to its own tip.
    if (literature->IsShown() && literature->GetTipKind() == kAnchorSearchTab) MarkTipClicked("LiterSearch");
    literature->Hide();
  }
  return 0;
}

std::optional<wxPoint> CMainFrame::GetTipAnchor(int kind) const {
  if (kind == FeatureTips::kLiteratureTip) return GetLiteratureTipAnchor(GetTip(kind)->GetTipKind());
  if (kind == FeatureTips::kSearchTip) {
    // At the right edge of the browser PubMed node, halfway down.
    const auto* tree = dynamic_cast<const CLISearchFolderView*>(left_->GetPane(CLeftView::kSearchTree));
    if (!tree || !tree->IsShownOnScreen()) return std::nullopt;
    const wxRect node = tree->GetBrowserPubMedRect();
    return wxPoint(node.GetRight() + 1, node.y + node.height / 2);
  }
  if (kind == FeatureTips::kBrowserTip && browserTipAnchor_) {
    const std::optional<ScreenRect> box = browserTipAnchor_();
    return box ? CentreBottom(wxRect(box->x, box->y, box->width, box->height)) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<wxPoint> CMainFrame::GetLiteratureTipAnchor(int index) const {
  switch (index) {
    case kAnchorSearchTab:
      // The tip "在线检索" introduces the tab of the online searches: its
      // arrow points into that tab (a point above a button of the first tab
      // lands on whichever tab lies above it).
      return CentreBottom(ribbon_->GetTabScreenRect(RibbonLayout::kFirstTab + 1));
    case kAnchorOpenDatabaseTool:
      return CentreBottom(quickAccess_->GetToolScreenRect(CommandIds::kOpenDatabase));
    case kAnchorStrategyNode: {
      const auto* host = dynamic_cast<CLILeftFolderWnd*>(left_->GetPane(CLeftView::kFolderTreeHost));
      const auto* tree = host ? dynamic_cast<CLIFolderView*>(host->GetFolderTree()) : nullptr;
      return tree && tree->IsShownOnScreen() ? CentreBottom(tree->GetStrategyNodeScreenRect()) : std::nullopt;
    }
    case kAnchorSoftwareButton:
      // The tip "产品推荐" tells where more tools are found: that is the
      // button 软件推荐 at the right of the tab row, not a point in the
      // middle of the frame (which lies in the list).
      return CentreBottom(quickAccess_->GetToolScreenRect(CommandIds::kRecommendedSoftware));
    case kAnchorClassLabelButton: {
      const wxRect rect = ribbon_->GetCommandScreenRect(CommandIds::kClassLabels);
      if (rect.IsEmpty()) return std::nullopt;
      return wxPoint(rect.x + rect.width / 2 + 2, rect.GetBottom());
    }
    case kAnchorCollapseGroup: {
      const wxRect rect = ribbon_->GetGroupScreenRect(RibbonLayout::kFirstTab, RibbonLayout::kCollapseGroupIndex);
      if (rect.IsEmpty()) return std::nullopt;
      return wxPoint(rect.GetRight(), rect.y + rect.height / 2);
    }
    case kAnchorFulltextTool:
    case kAnchorNoteTool: {
      const CLIFrameWnd* literature = FindLiteratureFrame(this);
      if (!literature || !literature->IsShownOnScreen()) return std::nullopt;
      return CentreBottom(index == kAnchorFulltextTool ? literature->GetTipAnchorRect1()
                                                       : literature->GetTipAnchorRect2());
    }
    default:
      return std::nullopt;
  }
}

void CMainFrame::FollowTip(int tip) {
  CTipDlg* dialog = GetTip(tip);
  if (!dialog || !dialog->IsAlive() || !dialog->IsShown()) return;
  if (const std::optional<wxPoint> anchor = GetTipAnchor(tip)) dialog->MoveTo(anchor->x, anchor->y);
}

void CMainFrame::OnMoveTips() {
  if (ribbon_) FollowTip(FeatureTips::kLiteratureTip);
  FollowTip(FeatureTips::kSearchTip);
  FollowTip(FeatureTips::kBrowserTip);
}

void CMainFrame::CreateUsageRecord() {
  CUseHabit::Instance().AddRecord(GetOsVersionText(), GetWordVersion(),
                                  GetFileVersionString(Platform::GetExecutablePath().string()));
}

void CMainFrame::CompleteUsageRecord() {
  CUseHabit& habit = CUseHabit::Instance();
  CElement record = habit.GetRecord();
  if (!record) return;
  // Neither the record editor's browser version nor a signed-in user of the
  // online services exists in this program.
  record.SetAttribute("IEVer", "");
  record.SetAttribute("UserId", "");
  habit.RecordClose();
  SaveUsageRecord();
}

void CMainFrame::SaveUsageRecord() {
  CUseHabit& habit = CUseHabit::Instance();
  if (habit.Save() || usageWriteReported_) return;
  usageWriteReported_ = true;
  ShowMessageBox("", "无法保存使用记录，文件不能写入：\n" + habit.FilePath().string(), "", this, "错误",
                 MB_OK | MB_ICONWARNING);
}

void CMainFrame::StartUsageUpload() {
  if (CFolivexApp* app = GetFolivexApp()) app->StartGatherTask();
}
