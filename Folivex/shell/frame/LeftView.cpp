#include "Folivex/shell/frame/LeftView.h"

#include <algorithm>

#include <wx/stdpaths.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/RssFolderView.h"
#include "Folivex/library/views/LILeftFolderWnd.h"
#include "Folivex/onlinesearch/autoupdate/AutoUpdateTasks.h"
#include "Folivex/onlinesearch/journal/JournalFirstFolderView.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/shell/frame/LeftViewBanner.h"
#include "Folivex/shell/frame/SearchComponents.h"
#include "Folivex/shell/setup/DesktopShortcuts.h"
#include "Folivex/tools/statistics/AnalyzeView.h"
#include "Folivex/ui/AdWnd.h"
#include "Folivex/ui/PlaceholderPage.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Platform/ProgramFolder.h"

CLeftView::CLeftView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::LeftView, {}) {
  panes_[kSearchTree] = CreateSearchTree();
  panes_[kFolderTreeHost] = new CLILeftFolderWnd(this, 1052, false);
  panes_[kAnalyzeTree] = new CAnalyzeView(this, CAnalyzeView::kControlId);
  panes_[kFeedTree] = CreateFeedFolderTree(this, 1054, AppProfile());
  panes_[kJournalTree] = new CJournalFirstFolderView(this, CJournalFirstFolderView::kControlId);
  current_ = panes_[kSearchTree];
  CreateBanner();
  Bind(wxEVT_SIZE, &CLeftView::OnSize, this);
}

// --- the search tree --------------------------------------------------------

wxWindow* CLeftView::CreateSearchTree() {
  auto* tree = new CLISearchFolderView(this, 1051);
  CAutoUpdateTasks::Attach(tree);
  CAutoUpdateTasks::SetAutoStartWriter([] {
    const wxString desktop = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop);
    return WriteDesktopEntry(ShortcutFolders::FromEnvironment(desktop.utf8_string()).autostart / "FolAtUpd.desktop",
                             Platform::GetProgramFolder() / "FolAtUpd");
  });
  // The MeSH and journal components hand their terms to the PubMed (0) or
  // CNKI (1) search page's object, with that page's node selected.
  SetSearchPageOpener([tree](int searchNode, int pageSet) -> CComPtr<ISearchTermTarget> {
    const wxTreeItemId item = tree->FindItemByData(searchNode);
    if (item.IsOk()) tree->SelectItem(item);
    CLISearchMainWnd* page = tree->GetSearchWindow();
    CLISearchTabsView* tabs = page && pageSet >= 0 && pageSet <= 1 ? page->GetSearchPage(pageSet + 1) : nullptr;
    auto* first = tabs ? dynamic_cast<CPluginContainView*>(tabs->GetView(0)) : nullptr;
    return CComQIPtr<ISearchTermTarget>(first ? first->GetSearch() : nullptr);
  });
  tree->Bind(wxEVT_DESTROY, [tree](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == tree) SetSearchPageOpener({});
  });
  return tree;
}

void CLeftView::CreateBanner() {
  banner_ = new CAdWnd(RibbonTheme::CurrentTheme());
  if (!banner_->Create(this, kBannerId)) {
    delete banner_;
    banner_ = nullptr;
    return;
  }
  const LeftViewBanner::Settings settings = LeftViewBanner::ReadSettings(Platform::GetProgramFolder());
  for (const LeftViewBanner::Item& item : settings.items)
    banner_->AddItem(item.file, item.link, item.tip, item.movieHeight, item.movieWidth);
  banner_->StartRotation(settings.interval);
  banner_->ShowNextItem();
}

void CLeftView::SwitchPage(int tabId) {
  // Each tab is a feature whose use is counted and timed.
  static constexpr const char* kTabUseKeys[] = {"LI_MANAGE",     "LI_SEARCH",     "THESES_WRITING", "LI_ANALYSIS",
                                                "FULLTEXT_HELP", "JOURNAL_FIRST", "RSS_MAINWND"};
  if (tabId >= 11 && tabId <= 17) CUseHabit::Instance().RecordUse(kTabUseKeys[tabId - 11]);
  wxWindow* pane = nullptr;
  switch (tabId) {
    case 11:
    case 13:
      pane = panes_[kFolderTreeHost];
      break;
    case 12:
      pane = panes_[kSearchTree];
      break;
    case 14:
      pane = panes_[kAnalyzeTree];
      break;
    case 16:
      pane = panes_[kJournalTree];
      break;
    case 17:
      pane = panes_[kFeedTree];
      break;
    default:
      return;
  }
  if (pane == current_) return;
  current_->Hide();
  current_ = pane;
  SendMessage(Platform::MessageWindow::FromWindow(pane), WM_ACTIVATE_PAGE, 1, 0);
  pane->Show();
}

void CLeftView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (!banner_) return;
  const wxSize client = GetClientSize();
  const int bannerHeight = banner_->GetContentHeight();
  for (wxWindow* pane : panes_) pane->SetSize(client.x, std::max(0, client.y - bannerHeight));
  banner_->SetSize(0, client.y - bannerHeight, client.x + 2, bannerHeight);
}
