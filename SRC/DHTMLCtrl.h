#pragma once
// CDHTMLCtrl: the program's HTML view, a panel around the browser control
// that decides what the browser may show of its own: no context menu, no
// scroll bars and no pictures, videos or plug-ins loaded unless the owner
// allows them, and never a script's message box (alert, confirm and prompt
// answer at once, silently). The page sees an external object
// (window.external) whose methods are the owner's: a call arrives as a
// script message and runs the owner's function; a method with a result
// answers in the page from a table the owner installs beforehand.
//
//   auto* view = new CDHTMLCtrl(parent);
//   view->SetAllowContextMenu(true);                       // next navigation on
//   view->AddExternalMethod("closeguide", [&](const auto&) { Close(); });
//   view->SetExternalLookup("GetFont", {{"Size", 16}, {"Name", "宋体"}});
//   view->Navigate("folivex://local/Rss?ID=7");
//
// Options and the external object take effect at the next navigation.
// What the view's pages may do (script, bridge, where they may go, what
// they may load) is its CWebPagePolicy, the program's own pages unless the
// owner states another when it makes the view. Addresses the owner opens
// with Navigate are its own choice; the page cannot move the view anywhere
// else the policy does not allow, and a web link the user clicks opens in
// the desktop's browser. A file a page offers for download goes the
// program's way (WebDownloads.h).
// User-interface thread only.

#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <wx/panel.h>

#include "SRC/WebPagePolicy.h"

class CPageKeyboard;
class wxWebView;
class wxWebViewEvent;

// Told when a page has finished loading (the main program's views attach
// none; pages of search plug-ins do).
class IDHTMLCtrlSink {
 public:
  virtual ~IDHTMLCtrlSink() = default;
  virtual void OnDocumentComplete(const std::string& url) = 0;
};

// Whether the native view (a WebKitWebView) belongs to a view whose policy
// gives its pages nothing of the program's scheme: the scheme's handler
// refuses their requests.
bool ViewRefusesProgramScheme(void* webKitWebView);

class CDHTMLCtrl : public wxPanel {
 public:
  using ExternalMethod = std::function<void(const std::vector<std::string>& arguments)>;
  using ExternalValue = std::variant<std::string, int>;

  CDHTMLCtrl();
  explicit CDHTMLCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
  ~CDHTMLCtrl() override;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
  // Takes the place of the parent's child with that id (a placeholder of a
  // dialog): same rectangle, same id, the placeholder destroyed, showing
  // "about:blank". False, creating nothing, when there is no such child.
  bool CreateFromStatic(int controlId, wxWindow* parent);

  // Host options, all off unless set.
  void SetKeepDefaultDownload(bool keep) { keepDefaultDownload_ = keep; }
  void SetShowScrollBars(bool show) { showScrollBars_ = show; }
  void SetAllowContextMenu(bool allow) { allowContextMenu_ = allow; }
  void SetPolicy(const CWebPagePolicy& policy) { policy_ = policy; }
  const CWebPagePolicy& Policy() const { return policy_; }

  void AddExternalMethod(const std::string& name, ExternalMethod method);
  // window.external.<name>(key) answers values[key] (keys ignore case), or
  // undefined.
  void SetExternalLookup(const std::string& name, const std::map<std::string, ExternalValue>& values);

  void SetSink(IDHTMLCtrlSink* sink) { sink_ = sink; }

  // A style sheet of the owner over every page the view shows (fonts),
  // in force at once, also where the page runs no script.
  void SetUserStyle(const std::string& css);

  // A right click runs the owner's menu instead of the browser's, whatever
  // the page (also one that runs no script).
  void SetContextMenuHandler(std::function<void()> handler);

  // Told when the view's top page starts loading (the owner's busy mark)
  // and when the page of an address has come (`url`: the owner's address
  // box). A frame's loads never are the page's.
  enum class TopPageLoad { kStarted, kCommitted };
  void SetTopPageHandler(std::function<void(TopPageLoad load, const std::string& url)> handler);

  void Navigate(const wxString& url);
  // The browser's own moves, asked for by the owner (its toolbar).
  void GoBack();
  void GoForward();
  void Reload();
  // Shows the page's bytes as if they came from `baseUrl` (its pictures
  // resolve there); the encoding comes from the page.
  void ShowPage(const std::string& html, const wxString& baseUrl);
  wxWebView* GetWebView() const { return view_; }
  // Keys aimed at the page are kept from HoldKeys on (a page the owner asked
  // for is loading) and given to it, in the order typed, by ReleaseKeys or a
  // failed load. A focus given to the view reaches the page's browser.
  void HoldKeys();
  void ReleaseKeys();
  // The address of the page the view shows now (its top frame).
  std::string CurrentUrl() const;
  // The HTTP status with which the shown page came; 0 for a page that came
  // from no web server (about:blank, loaded text) or while none is shown.
  int CurrentPageStatus() const;

 private:
  void ApplyOptions();
  void ApplyStyleSheets();
  std::string ExternalObjectScript() const;
  // A web page the user asked for, in the desktop's browser.
  void OpenOutside(const std::string& url);
  void TellTopPage(TopPageLoad load);
  // The navigation being decided is a user's click on a link.
  bool UserClicked() const;
  void OnNavigating(wxWebViewEvent& event);
  void OnNewWindow(wxWebViewEvent& event);
  void OnLoaded(wxWebViewEvent& event);
  // A message of the bridge's handler: the text the page posted.
  void OnScriptMessage(const std::string& text);

  wxWebView* view_ = nullptr;
  std::unique_ptr<CPageKeyboard> keyboard_;
  IDHTMLCtrlSink* sink_ = nullptr;
  bool keepDefaultDownload_ = false;
  bool showScrollBars_ = false;
  bool allowContextMenu_ = false;
  CWebPagePolicy policy_ = CWebPagePolicy::ProgramPages();
  // Made anew for each navigation: a message of the bridge must carry the
  // one the owner's script got in the page being shown.
  std::string secret_;
  // A navigation the owner asked for, that the browser has not decided yet.
  void AskFor(const std::string& url);
  // Addresses the owner asked for that the browser has not decided yet,
  // oldest first, in comparable form. A decision for one of them settles
  // the ones asked for before it, which the later request replaced.
  std::deque<std::string> ownerAddresses_;
  // Until the browser's first load, of an empty page, has finished.
  bool creationLoad_ = false;
  bool ownerLoadStarting_ = false;
  std::map<std::string, ExternalMethod> methods_;
  std::map<std::string, std::map<std::string, ExternalValue>> lookups_;
  std::function<void()> contextMenu_;
  std::function<void(TopPageLoad load, const std::string& url)> topPage_;
  std::string userStyle_;
};
