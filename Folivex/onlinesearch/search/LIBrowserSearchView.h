#pragma once
// CLIBrowserSearchView: the browser of one browser-search page. The user
// browses the literature sites in it; when a result page of one of them has
// loaded, the view adds tick boxes where the site has none, a button that
// imports the ticked records, a button beside each record, and PubMed's
// search button that searches through the program. An empty element
// (id "folivexid") marks a page as changed.
//
// The view shows web sites (CWebPagePolicy::WebSites): they may go to
// http(s) and "about:blank" only, and get nothing of the program's pages.
// Their buttons reach the view through window.external, answered only for
// the top frame of a configured site's address, with the secret of the
// page's load, for the methods below, and only while the user's own click
// on one of the program's buttons is being dispatched, for that button's
// method, on a page of the method's site (BridgeGate); everything else is
// dropped with a trace note. The changes are made by the program's page helper in a script
// world of its own; values from the page go into the added markup escaped.
// Every request of its pages goes under the browser search's request rules
// (BrowserRequestRules): no cookie to another host than the top page's nor
// with a load of a frame of another origin, and Web of Science's export
// addresses for the top page's own navigation only, which goes there only
// from the site's own page or on the program's own move; no page opens a
// tab there.

#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>
#include <wx/timer.h>

#include "Folivex/onlinesearch/search/BridgeGate.h"
#include "Folivex/onlinesearch/search/BrowserSites.h"
#include "Folivex/onlinesearch/search/ExportAddresses.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"
#include "Platform/Variant.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/PageElements.h"

class CCaptureMenu;
class CLIBrowserSearchFrmWnd;
struct ILIFolder;
struct IPluginTask;
struct IUserTable;

class CLIBrowserSearchView : public CDHTMLCtrl, private IDHTMLCtrlSink {
 public:
  CLIBrowserSearchView(wxWindow* parent, wxWindowID id);
  ~CLIBrowserSearchView() override;

  // Writes the address into the frame's address box and opens it
  // ("about:blank" for none). Addresses that are no web address are
  // refused.
  void NavigateTo(const std::string& url);
  // Enter (or a choice) in the frame's address box.
  void OnAddressExecute();

  // The toolbar's commands 33071-33074: carried out (true) or not the
  // view's; and whether one is enabled now.
  bool OnCommand(int commandId);
  bool IsCommandEnabled(int commandId) const;

  // The site pages' calls the gate let through, by method:
  // "ImportPubmedResult", "ImportCnkiResult", "ImportGoogleResult",
  // "ImportWebOfScienceResult" with (selected, text). They go to the
  // import methods below; a test may put an observer in their place (an
  // empty handler restores them).
  using ImportHandler = std::function<void(CLIBrowserSearchView* view, const std::string& method, bool selected,
                                           const std::string& text)>;
  static void SetImportHandler(ImportHandler handler);

  // The sites' import buttons: `selected` for the button of the ticked
  // records, else a record's own; `text` names the records. The records go
  // into the frame's target folder through the site's search plug-in (Web
  // of Science: through the site's own export and the text filter) and the
  // import notice tells what came in. A call of the page's button (the
  // gate's, RunImport) asks the user first, in the program's own box, and
  // exports and imports only on 导入; the program's own calls import at
  // once. Empty in every case.
  Variant ImportPubmedResult(bool selected, const std::string& text);
  Variant ImportCnkiResult(bool selected, const std::string& text);
  Variant ImportGoogleResult(bool selected, const std::string& text);
  Variant ImportWebOfScienceResult(bool selected, const std::string& text);
  // A Web of Science form post that the program's own import click started
  // (the form carries fromby=self): the program fetches the export itself
  // and imports it; `cancel` is set, as the browser must post nothing.
  // Other posts are left alone. `headers` go with both requests. Callers
  // hand it only the form of the view's running import click (below).
  void DisposalWebOfScienceBeforeNavigate(const std::string& postData, const std::string& headers, bool* cancel);
  static std::map<std::string, std::string> ParsePostedForm(std::string_view form);
  // The full-text download of the task's imported records (main frame).
  static void StartFulltextDownload(IPluginTask* task);

  // The page of the automation method: searches PubMed for the page's
  // term box ("Id=term") through the program.
  void PubmedOnSearch();

  bool HasImportMark();
  void SetImportMark();
  // The site disposals: true when they added record buttons (Web of
  // Science: also the bar of its list page).
  bool DisposalPubmedSearchResult(const std::string& url);
  bool DisposalCnkiSearchResult(const std::string& url);
  bool DisposalGoogleSearchResult(const std::string& url);
  bool DisposalWebOfScienceSearchResult(const std::string& url);

  CLIBrowserSearchFrmWnd* GetFrame() const;
  const BrowserSites::Addresses& Addresses() const { return addresses_; }

 private:
  void OnDocumentComplete(const std::string& url) override;
  void OnDownloadComplete();
  // The top page starts loading (the tab busy) or has come (its address in
  // the box).
  void OnTopPage(TopPageLoad load, const std::string& url);
  // A page's new window becomes a tab of its own, never one at the export
  // addresses.
  void OnNewWindow2(wxWebViewEvent& event);
  // The browser asks whether the view (its top page or a frame) may go
  // where `decision` (a WebKitNavigationPolicyDecision) says: true when
  // this decides it, now or later. A move of the top page to the export
  // addresses goes only as ExportAddresses::TopNavigationAllowed says.
  bool DecideNavigation(void* decision);
  // A navigation the page's form started, held by the browser until this
  // decides it (`decision` is a WebKitPolicyDecision): the page's script
  // may submit the marked export form itself, without a submit event.
  void OnFormNavigation(void* decision, ExportAddresses::TopNavigation navigation);
  // The posted text of a form the page helper read ({text, action}) by the
  // `mark` it carries when it is the export of the running import click:
  // the click's open mark (taken here, once), the top page on the site's
  // application origin, the form posting to the export start. Else nullopt
  // (noted in the trace log).
  std::optional<std::string> OwnExportFormText(const std::optional<Json::Value>& form, const std::string& mark);
  // Picks the site by the address and runs its disposal once.
  void DisposeSite(const std::string& url, const std::string& title);
  // Watches the page and disposes it unless it holds the mark; when the
  // page did not answer meanwhile, again a moment later while the same
  // page is shown, `triesLeft` times in all.
  void DisposePage(const std::string& url, const std::string& title, int triesLeft);
  bool Dispose(const char* site, Json::Value templates);
  void SetBusy(bool busy);
  std::string DocumentTitle();
  void RunImport(const std::string& method, bool selected, const std::string& text);
  // Whether the user imports `count` records of the page into `folder`:
  // "将本页选中的N条题录导入到“文件夹”？" in the program's box, owned by the
  // main window, 导入 or 取消 (the default). The page cannot draw over the
  // box, nor answer it: its 导入 takes a click only once the box has been
  // up a moment, so a click aimed at the page before cannot land on it.
  bool UserImports(std::size_t count, ILIFolder* folder);
  // The plug-in road: the text naming `count` records to the site's
  // plug-in, the notice, and with the full-text box of `fulltextDocument`
  // ticked the full-text download.
  void ImportThroughPlugin(int site, const std::string& text, std::size_t count, PageNode fulltextDocument);
  // The folder the user picks in the program's chooser, for a tab whose
  // folder went or that never had one; null when cancelled.
  CComPtr<ILIFolder> ChooseFolder(IUserTable* database);
  void WarnNothingChosen(const char* text);
  // The records of the Web of Science export into the frame's folder.
  void ImportWebOfScienceExport(const std::string& exportText);
  // Whether the gate answers the page's call of the method now; a refusal
  // is noted in the trace log.
  bool Admits(const std::string& method);
  // The helper's note of a real click on one of the program's buttons.
  void OnControlClick(const std::string& note);
  // The page's buttons get a fresh mark for their next click.
  void MarkButtons();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  BrowserSites::Addresses addresses_;
  Platform::MessageWindow messages_;
  // Counts the documents shown: a later try belongs to one page.
  unsigned pageNumber_ = 0;
  // Counts the form navigations whose form has been read.
  unsigned formNavigations_ = 0;
  // The address the program itself moved the view to last (the address
  // box, a site's start page), as ExportAddresses::Normalised gives it,
  // until the browser has decided it.
  std::string programsMove_;
  // The mark of the import click running now (the marker's
  // "data-folivex-export"); none open outside it.
  OneTimeMark exportMark_;
  // A page's click is being carried out (RunImport): its import asks first.
  bool askFirst_ = false;
  // The folder the user said 导入 to for the Web of Science export of the
  // running click; null outside it.
  CComPtr<ILIFolder> confirmedFolder_;
  BridgeGate gate_;
  wxTimer disposeRetry_;
  // The capture entries of the page's context menu.
  std::unique_ptr<CCaptureMenu> captureMenu_;
  std::function<void()> disposeRetryStep_;
};
