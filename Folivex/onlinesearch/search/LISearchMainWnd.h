#pragma once
// The online-search page of the main window's right pane (window 34): one
// tab view per search plug-in (PubMed, CNKI, Wanfang, Perioscan, Google
// Scholar), one per update-strategy form (PubMed, CNKI, Wanfang) and the
// browser searches' tab view. Every plug-in page's first tab is made once,
// with its import task and search object; a search started in a form opens
// a result tab with a task and search object of its own.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "FolIO/plugin/IOnlineSearch.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"

class CLISearchTabsView;
class CLIBrowserTabsView;
class CPluginContainView;
class CLIBrowserSearchView;

class CLISearchMainWnd : public wxPanel {
 public:
  CLISearchMainWnd();
  ~CLISearchMainWnd() override;

  // Makes the window and its pages as a hidden child of `parent`.
  bool CreateWnd(wxWindow* parent);

  // The "更新日志" tab of an update-strategy page (site 1-3); until the
  // auto-update views install theirs, a placeholder stands there.
  using HistoryPageFactory = std::function<wxWindow*(wxWindow* parent, int site)>;
  static void SetHistoryPageFactory(HistoryPageFactory factory);

  // A DoSearch of a plug-in form: opens or reuses the result tab and starts
  // the search. Codes that name no page do nothing.
  void ExecSearch(std::int32_t code, std::int32_t param);

  // The browser view of the browser-search page for the code: 0 a new
  // closable page before the new-tab tab; 1 the new-tab tab's own page;
  // 31-34 the page of that site, selected when open, else added with its
  // target folder and start page; any other code a page without a site.
  CLIBrowserSearchView* OpenBrowserSearch(int code, const std::string& caption);

  CLISearchTabsView* GetSearchPage(int site) const;
  CLISearchTabsView* GetUpdatePage(int site) const;
  CLIBrowserTabsView* GetBrowserPage() const { return browserPage_; }
  CPluginContainView* GetUpdateView(int site) const;
  wxWindow* GetShownPage() const { return shownPage_; }
  // The search objects whose events the search tree follows, in its order:
  // PubMed search and update strategy, CNKI search and update strategy,
  // Wanfang search and update strategy, Perioscan, Google Scholar; null for
  // a page without its plug-in.
  std::array<CComPtr<IOnlineSearch>, 8> GetEventSources() const;

  LRESULT OnActivatePage(WPARAM nodeCode);
  LRESULT OnResetSearchPages();

 private:
  void OnCreate();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowPage(wxWindow* page);
  void SetUpPluginView(CPluginContainView* view, int site, int mode);
  CComPtr<IOnlineSearch> MakeSearch(int site, IUnknown* task, CPluginContainView* view, bool reduced);
  void StartSearch(CPluginContainView* view);
  static CPluginContainView* FirstView(const CLISearchTabsView* page);

  wxWindow* shownPage_ = nullptr;
  std::array<CLISearchTabsView*, 5> searchPages_{};
  CLIBrowserTabsView* browserPage_ = nullptr;
  std::array<CLISearchTabsView*, 3> updatePages_{};
  std::array<CPluginContainView*, 3> updateViews_{};
  std::unique_ptr<Platform::MessageWindow> messages_;
};

// Runs a result tab's search; a failure ends it without a message, as the
// page reports nothing for a search that was started.
void SearchThreadProc(IOnlineSearch* search);

// Whether the plug-in of the site (SearchSites 1-5) is installed, and what a
// page or command of a site without it says.
bool SitePluginInstalled(int site);
std::string MissingPluginText(int site);
