#include "Folivex/onlinesearch/search/LISearchMainWnd.h"

#include <wx/weakref.h>

#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/ISearchSetting.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/search/BrowserSites.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/onlinesearch/search/SearchMessages.h"
#include "Folivex/onlinesearch/search/SearchSites.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/PlaceholderPage.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "SRC/CatchSite.h"
#include "SRC/TraceLog.h"

namespace {

CLISearchMainWnd::HistoryPageFactory& HistoryFactory() {
  static CLISearchMainWnd::HistoryPageFactory factory;
  return factory;
}

CComPtr<IPluginTask> NewTask(const SearchSites::Site& site) {
  IImportManage* manage = GetSysManager()->m_pImportManage.Get();
  if (!manage) ThrowIfFailed(E_POINTER, "no import manager");
  CComPtr<IPluginTask> task;
  ThrowIfFailed(manage->CreateTask(Variant(std::string(site.pluginId)), GetSysManager()->GetDatabase().Get(), &task));
  if (!task) ThrowIfFailed(E_POINTER, "no task");
  return task;
}

}  // namespace

bool SitePluginInstalled(int site) {
  const SearchSites::Site* info = SearchSites::SiteOf(site);
  IImportManage* manage = GetSysManager()->m_pImportManage.Get();
  CComPtr<IPlugin> plugin;
  return info && manage && SUCCEEDED(manage->GetPlugin(ParseGuidText(info->pluginId), &plugin)) && plugin;
}

std::string MissingPluginText(int site) {
  const SearchSites::Site* info = SearchSites::SiteOf(site);
  return std::string("本机没有安装“") + (info ? info->label : "") + "”插件。";
}

// A plug-in that is installed but cannot show the site's search.
std::string NoSearchWindowText(int site) {
  const SearchSites::Site* info = SearchSites::SiteOf(site);
  return std::string("“") + (info ? info->label : "") + "”插件不能提供检索窗口，请重新安装该插件。";
}

void CLISearchMainWnd::SetHistoryPageFactory(HistoryPageFactory factory) { HistoryFactory() = std::move(factory); }

void SearchThreadProc(IOnlineSearch* search) {
  const CComPtr<IOnlineSearch> held(search);
  CatchFailure([&] { held->Search(); }, [](const std::string&, int) {});
}

CLISearchMainWnd::CLISearchMainWnd() = default;
CLISearchMainWnd::~CLISearchMainWnd() = default;

bool CLISearchMainWnd::CreateWnd(wxWindow* parent) {
  if (!Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN)) return false;
  OnCreate();
  return true;
}

void CLISearchMainWnd::OnCreate() {
  messages_ = std::make_unique<Platform::MessageWindow>(
      this, WindowNumbers::LISearchMainWnd, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); });
  for (int site = 1; site <= SearchSites::kSiteCount; ++site) {
    const SearchSites::Site& info = *SearchSites::SiteOf(site);
    auto* page = new CLISearchTabsView(this, info.childId);
    page->Hide();
    page->AddView(info.label, new CPluginContainView(page, SearchSites::kSearchMode), false, false, -1);
    searchPages_[static_cast<size_t>(site - 1)] = page;
  }
  browserPage_ = new CLIBrowserTabsView(this, SearchSites::kBrowserChildId);
  browserPage_->Hide();
  OpenBrowserSearch(1, "");
  browserPage_->GetTabItem(0).m_bNewTab = true;
  browserPage_->SetNewTabHandler([this] { OpenBrowserSearch(0, "新标签页"); });
  for (int site = 1; site <= SearchSites::kUpdateSiteCount; ++site) {
    auto* page = new CLISearchTabsView(this, SearchSites::SiteOf(site)->updateChildId);
    page->Hide();
    auto* view = new CPluginContainView(page, SearchSites::kUpdateStrategyMode);
    page->AddView("更新策略", view, false, false, -1);
    wxWindow* history = HistoryFactory() ? HistoryFactory()(page, site) : nullptr;
    if (!history) history = new CPlaceholderPage(page, wxID_ANY, "自动更新日志");
    page->AddView("更新日志", history, false, false, -1);
    page->SetSelection(0);
    updatePages_[static_cast<size_t>(site - 1)] = page;
    updateViews_[static_cast<size_t>(site - 1)] = view;
  }
  // Each page on its own: one plug-in that fails leaves the others working.
  for (int site = 1; site <= SearchSites::kSiteCount; ++site)
    SetUpPluginView(FirstView(searchPages_[static_cast<size_t>(site - 1)]), site, SearchSites::kSearchMode);
  for (int site = 1; site <= SearchSites::kUpdateSiteCount; ++site)
    SetUpPluginView(updateViews_[static_cast<size_t>(site - 1)], site, SearchSites::kUpdateStrategyMode);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    for (wxWindow* child : GetChildren()) child->SetSize(size);
  });
  ShowPage(searchPages_[0]);
  SendMessage(GetRegisteredWindow(WindowNumbers::LISearchFolderView), WM_SEARCH_WND_CREATED,
              reinterpret_cast<WPARAM>(this), 0);
}

void CLISearchMainWnd::SetUpPluginView(CPluginContainView* view, int site, int mode) {
  const SearchSites::Site& info = *SearchSites::SiteOf(site);
  if (!SitePluginInstalled(site)) {
    // Not every installation has every site's plug-in: the page says so and
    // stays empty, as for the other components a setup leaves out.
    view->ShowMissingNote(MissingPluginText(site));
    TraceLogPrintf(TRACE_LOCATION(TraceLevel::Info), "%s plug-in %s not installed", info.label, info.pluginId);
    return;
  }
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IPluginTask> task = NewTask(info);
    CComPtr<IPlugin> plugin;
    ThrowIfFailed(task->GetPlugin(&plugin));
    const CComQIPtr<IOnlineSearchSupport> support(plugin.Get());
    if (!support) ThrowIfFailed(E_NOINTERFACE, NoSearchWindowText(site));
    CComPtr<IOnlineSearch> search;
    ThrowIfFailed(support->CreateOnlineSearch(&search));
    if (!search) ThrowIfFailed(E_POINTER, NoSearchWindowText(site));
    view->SetMode(mode);
    ThrowIfFailed(search->putref_Setting(task.Get()));
    HWND window;
    ThrowIfFailed(search->CreateSearchWindow(Platform::MessageWindow::FromWindow(view), VARIANT_FALSE,
                                             mode == SearchSites::kUpdateStrategyMode ? VARIANT_TRUE : VARIANT_FALSE,
                                             &window));
    view->Attach(search.Get(), window);
    if (mode == SearchSites::kSearchMode) {
      const std::filesystem::path tip = FindProgramFile(std::string("XSLT\\searchtip\\") + info.tipName + ".html");
      if (!tip.empty()) view->ShowTip(tip.string());
    }
  });
}

CComPtr<IOnlineSearch> CLISearchMainWnd::MakeSearch(int site, IUnknown* task, CPluginContainView* view, bool reduced) {
  IImportManage* manage = GetSysManager()->m_pImportManage.Get();
  CComPtr<IPlugin> plugin;
  if (!manage) ThrowIfFailed(E_POINTER, "no import manager");
  ThrowIfFailed(manage->GetPlugin(ParseGuidText(SearchSites::SiteOf(site)->pluginId), &plugin));
  const CComQIPtr<IOnlineSearchSupport> support(plugin.Get());
  if (!support) ThrowIfFailed(E_NOINTERFACE, NoSearchWindowText(site));
  CComPtr<IOnlineSearch> search;
  ThrowIfFailed(support->CreateOnlineSearch(&search));
  if (!search) ThrowIfFailed(E_POINTER, NoSearchWindowText(site));
  ThrowIfFailed(search->putref_Setting(task));
  HWND window;
  ThrowIfFailed(search->CreateResultWindow(Platform::MessageWindow::FromWindow(view), VARIANT_FALSE, reduced ? VARIANT_TRUE : VARIANT_FALSE,
                                           &window));
  view->Attach(search.Get(), window);
  return search;
}

void CLISearchMainWnd::ExecSearch(std::int32_t code, std::int32_t) {
  const std::optional<SearchSites::SearchTarget> target = SearchSites::DecodeSearchCode(code);
  if (!target) return;
  CLISearchTabsView* page = target->kind == kSearchPage ? GetSearchPage(target->site)
                                                                      : GetUpdatePage(target->site);
  CPluginContainView* inserted = nullptr;
  CatchFailure(
      [&] {
        CPluginContainView* first = FirstView(page);
        if (!first || !first->GetSearch()) ThrowIfFailed(E_POINTER, "the page has no search");
        CComPtr<IUnknown> held;
        ThrowIfFailed(first->GetSearch()->get_Setting(&held));
        const CComQIPtr<IPluginTask> task(held.Get());
        if (!task) ThrowIfFailed(E_POINTER, "the page's search has no task");
        if (target->kind == kSearchPage) {
          CComPtr<IUnknown> formSetting;
          task->GetSearchSetting(&formSetting);
          const CComQIPtr<ISearchSetting> setting(formSetting.Get());
          if (!setting) ThrowIfFailed(E_NOINTERFACE, "the form has no search setting");
          CComPtr<ISearchSetting> copy;
          ThrowIfFailed(setting->Clone(&copy));
          const CComPtr<IPluginTask> resultTask = NewTask(*SearchSites::SiteOf(target->site));
          ThrowIfFailed(resultTask->SetMode(1));
          ThrowIfFailed(resultTask->SetSearchSetting(copy.Get()));
          Variant strategy;
          copy->GetColumnValue("检索策略", &strategy);
          const std::string text = strategy.Type() == VT_BSTR ? strategy.StringValue() : std::string();
          inserted = new CPluginContainView(page, SearchSites::kResultMode);
          page->AddView(SearchSites::ResultCaption(text), inserted, true, false, 1);
          page->SetTabBusy(inserted, true);
          page->SetSelection(static_cast<size_t>(page->GetPageIndex(inserted)));
          MakeSearch(target->site, resultTask.Get(), inserted, false);
          StartSearch(inserted);
          return;
        }
        CPluginContainView* result = nullptr;
        if (page->GetTabCount() < 3) {
          inserted = new CPluginContainView(page, SearchSites::kResultMode);
          page->AddView(SearchSites::kUpdateResultCaption, inserted, true, false, 1);
          page->SetTabBusy(inserted, true);
          MakeSearch(target->site, task.Get(), inserted, true);
          result = inserted;
        } else {
          result = dynamic_cast<CPluginContainView*>(page->GetView(1));
        }
        page->SetSelection(1);
        if (result && result->GetSearch()) ThrowIfFailed(result->GetSearch()->Search());
      },
      [&](const std::string& text, int clause) {
        // A result tab whose search cannot start would stay busy for ever.
        if (inserted) page->DeleteView(page->IndexOfView(inserted), true);
        ReportCaughtFailure(CATCH_SITE(this), text, clause);
      });
}

void CLISearchMainWnd::StartSearch(CPluginContainView* view) {
  // The plug-in's object lives on this thread: its search is started from
  // here, after ExecSearch has returned.
  wxWeakRef<CPluginContainView> alive(view);
  CallAfter([alive] {
    if (alive && alive->GetSearch()) SearchThreadProc(alive->GetSearch());
  });
}

LRESULT CLISearchMainWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Commands go to the page the user sees first; the window has none of
  // its own.
  if (message == WM_COMMAND || message == WM_UPDATE_COMMAND_UI) {
    if (!shownPage_ || !shownPage_->IsShown() || !shownPage_->IsEnabled()) return 0;
    const HWND page = Platform::MessageWindow::FromWindow(shownPage_);
    return page ? SendMessage(page, message, wParam, lParam) : 0;
  }
  if (message == WM_ACTIVATE_PAGE) return OnActivatePage(wParam);
  if (message == WM_RESET_SEARCH_PAGES) return OnResetSearchPages();
  // A search tree made after this page asks for the page's objects.
  if (message == WM_SEARCH_WND_CREATED)
    SendMessage(GetRegisteredWindow(WindowNumbers::LISearchFolderView), WM_SEARCH_WND_CREATED,
                reinterpret_cast<WPARAM>(this), 0);
  return 0;
}

LRESULT CLISearchMainWnd::OnActivatePage(WPARAM nodeCode) {
  const SearchSites::PageOfNode page = SearchSites::PageOfNodeCode(static_cast<int>(nodeCode));
  switch (page.kind) {
    case SearchSites::PageKind::kSearch:
      ShowPage(GetSearchPage(page.site));
      break;
    case SearchSites::PageKind::kBrowser:
      ShowPage(browserPage_);
      break;
    case SearchSites::PageKind::kUpdateStrategy:
      ShowPage(GetUpdatePage(page.site));
      break;
    case SearchSites::PageKind::kNone:
      break;
  }
  return 0;
}

LRESULT CLISearchMainWnd::OnResetSearchPages() {
  ShowPage(searchPages_[0]);
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  auto rebind = [&](CLISearchTabsView* page, int keepAtEnd) {
    page->SetSelection(0);
    for (int index = page->GetTabCount() - 1 - keepAtEnd; index >= 1; --index) page->DeleteView(index, true);
    CPluginContainView* first = FirstView(page);
    if (!first || !first->GetSearch()) return;
    CComPtr<IUnknown> held;
    first->GetSearch()->get_Setting(&held);
    if (const CComQIPtr<IPluginTask> task(held.Get()); task) task->SetDatabase(database.Get());
  };
  for (CLISearchTabsView* page : searchPages_) rebind(page, 0);
  for (CLISearchTabsView* page : updatePages_) rebind(page, 1);
  return 0;
}

void CLISearchMainWnd::ShowPage(wxWindow* page) {
  if (!page || page == shownPage_) return;
  if (shownPage_) shownPage_->Hide();
  shownPage_ = page;
  page->SetSize(GetClientSize());
  page->Show();
}

CLIBrowserSearchView* CLISearchMainWnd::OpenBrowserSearch(int code, const std::string& caption) {
  if (!browserPage_) return nullptr;
  if (BrowserSites::IsSite(code)) {
    for (int index = 0; index < browserPage_->GetTabCount(); ++index) {
      auto* open = dynamic_cast<CLIBrowserSearchFrmWnd*>(browserPage_->GetView(index));
      if (!open || open->m_nSiteCode != code) continue;
      browserPage_->SetSelection(static_cast<size_t>(browserPage_->GetPageIndex(open)));
      return open->GetView();
    }
  }
  auto* frame = new CLIBrowserSearchFrmWnd(browserPage_);
  const std::string label = caption.empty() ? BrowserSites::CaptionOf(code) : caption;
  const bool newTabPage = code == 1;
  browserPage_->AddView(label, frame, !newTabPage, false, -1);
  if (newTabPage) return frame->GetView();
  frame->m_nSiteCode = code;
  browserPage_->SetSelection(static_cast<size_t>(browserPage_->GetPageIndex(frame)));
  if (BrowserSites::IsSite(code)) {
    CatchAtSite(CATCH_SITE(this), [&] { frame->AddTargetFolderControls(); });
    frame->GetView()->NavigateTo(BrowserSites::StartPage(code, frame->GetView()->Addresses()));
  }
  return frame->GetView();
}

CLISearchTabsView* CLISearchMainWnd::GetSearchPage(int site) const {
  return site >= 1 && site <= SearchSites::kSiteCount ? searchPages_[static_cast<size_t>(site - 1)] : nullptr;
}

CLISearchTabsView* CLISearchMainWnd::GetUpdatePage(int site) const {
  return site >= 1 && site <= SearchSites::kUpdateSiteCount ? updatePages_[static_cast<size_t>(site - 1)] : nullptr;
}

CPluginContainView* CLISearchMainWnd::GetUpdateView(int site) const {
  return site >= 1 && site <= SearchSites::kUpdateSiteCount ? updateViews_[static_cast<size_t>(site - 1)] : nullptr;
}

CPluginContainView* CLISearchMainWnd::FirstView(const CLISearchTabsView* page) {
  return page ? dynamic_cast<CPluginContainView*>(page->GetView(0)) : nullptr;
}

std::array<CComPtr<IOnlineSearch>, 8> CLISearchMainWnd::GetEventSources() const {
  auto searchOf = [](CPluginContainView* view) { return CComPtr<IOnlineSearch>(view ? view->GetSearch() : nullptr); };
  return {searchOf(FirstView(searchPages_[0])), searchOf(updateViews_[0]), searchOf(FirstView(searchPages_[1])),
          searchOf(updateViews_[1]),           searchOf(FirstView(searchPages_[2])), searchOf(updateViews_[2]),
          searchOf(FirstView(searchPages_[3])), searchOf(FirstView(searchPages_[4]))};
}
