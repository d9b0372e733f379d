/*
 * Builds the four work windows once, keeps them all for the life of the pane and switches by
 * hiding and showing them. A ribbon tab comes in through SwitchPage, which sets the chart pane
 * where the tab needs it and then goes through OnActivatePage or straight to ShowChild. A
 * WM_ACTIVATE_PAGE sent to the pane's message window takes the same OnActivatePage. Both ways end
 * in ShowChild, the one place after construction that changes current_.
 */
#include "Folivex/shell/frame/RightView.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/RssMainWnd.h"
#include "Folivex/onlinesearch/journal/JourFirstDlg.h"
#include "Folivex/onlinesearch/autoupdate/AtUpdHistoryList.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/shell/frame/LiWnd.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/tools/statistics/AnalyzeChartView.h"
#include "Folivex/ui/PlaceholderPage.h"
#include "Folivex/ui/SplitterWnd.h"

namespace {

// The ribbon tab whose statistics show the chart beside the records.
constexpr LPARAM kAnalyzeTab = 14;

}  // namespace

CRightView::CRightView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::RightView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  children_[kOnlineSearch] = CreateOnlineSearchPage();

  analyzeSplitter_ = new ST_SplitterWnd(0);
  analyzeSplitter_->SetProfileSection("AnalyzeSplitterWnd");
  analyzeSplitter_->Hide();
  analyzeSplitter_->CreatePanes(
      this, [](wxWindow* splitter, wxWindowID pane) { return new CAnalyzeChartView(splitter, pane); },
      [this](wxWindow* splitter, wxWindowID pane) {
        // The splitter wants the host window as its pane; the panel inside it is kept in
        // literature_ so that OnActivatePage can set its layout directly.
        auto* host = new CLiWnd(splitter, pane);
        literature_ = host->GetPanel();
        return host;
      },
      true);
  analyzeSplitter_->LoadPaneSizes();
  children_[kAnalyzeSplitter] = analyzeSplitter_;

  children_[kJournalArticles] = new CJourFirstDlg(this);
  auto* feedPage = new CRssMainWnd();
  feedPage->Hide();
  feedPage->CreatePanes(this);
  children_[kFeedPage] = feedPage;
  current_ = children_[kOnlineSearch];
  // Bound last because OnSize goes through the whole children_ array without a null check.
  Bind(wxEVT_SIZE, &CRightView::OnSize, this);
}

// --- the online-search page ----------------------------------------------

wxWindow* CRightView::CreateOnlineSearchPage() {
  CPluginContainView::SetImportNotice([](int resource, int count, const std::string& link) {
    ShowRtfNotice(resource, "", count, link);
  });
  CLISearchMainWnd::SetHistoryPageFactory(
      [](wxWindow* parent, int) -> wxWindow* { return new CAtUpdHistoryListView(parent, wxID_ANY); });
  auto* page = new CLISearchMainWnd();
  page->CreateWnd(this);
  page->Bind(wxEVT_DESTROY, [page](wxWindowDestroyEvent& event) {
    event.Skip();
    // Destroy events travel up from child windows, so without this test the first inner window to
    // go would already clear the notice.
    if (event.GetEventObject() != page) return;
    CPluginContainView::SetImportNotice({});
  });
  return page;
}

LRESULT CRightView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE_PAGE) return OnActivatePage(wParam, lParam);
  return 0;
}

// The layout is set outside ShowChild, which returns early when the splitter is already current,
// as on a change from tab 11 to 14. Selector 2 with lParam 14 gives layout 2, with another lParam
// layout 1. Selectors outside 1 to 5 change nothing; selector 3 reads kChildOf[2], the splitter
// again.
LRESULT CRightView::OnActivatePage(WPARAM selector, LPARAM lParam) {
  if (selector == 2) literatureLayout_ = lParam == kAnalyzeTab ? 2 : 1;
  if (selector == 3) literatureLayout_ = 3;
  if (literature_ && selector >= 2 && selector <= 3) literature_->SetLayoutType(literatureLayout_);
  if (selector < 1 || selector > 5) return 0;
  static constexpr Child kChildOf[] = {kOnlineSearch, kAnalyzeSplitter, kAnalyzeSplitter, kJournalArticles,
                                       kFeedPage};
  ShowChild(children_[kChildOf[selector - 1]]);
  return 0;
}

void CRightView::ShowChild(wxWindow* child) {
  if (child == current_) return;
  for (wxWindow* other : children_)
    if (other != child) other->Hide();
  current_ = child;
  // The new child gets its message while still hidden, and gets none when it was current already.
  SendMessage(Platform::MessageWindow::FromWindow(child), WM_ACTIVATE_PAGE, 1, 0);
  child->Show();
}

void CRightView::ShowChart(bool show) {
  // TogglePane just flips the state, so it runs only when the pane's state differs from the one
  // asked for.
  if (analyzeSplitter_->IsPaneHidden(0) == show) analyzeSplitter_->TogglePane(0);
}

void CRightView::SwitchPage(int tabId) {
  switch (tabId) {
    case 11:
    case 13:
      ShowChart(false);
      OnActivatePage(2, 0);
      break;
    case 12:
      OnActivatePage(1, 0);
      break;
    case 14:
      ShowChart(true);
      OnActivatePage(2, kAnalyzeTab);
      break;
    case 15:
      ShowChart(false);
      OnActivatePage(3, 0);
      break;
    case 16:
      ShowChild(children_[kJournalArticles]);
      break;
    case 17:
      ShowChild(children_[kFeedPage]);
      break;
    default:
      break;
  }
}

void CRightView::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  // Hidden windows are sized too, so a later switch shows them at the right size.
  for (wxWindow* child : children_) child->SetSize(0, 0, client.x, client.y);
}
