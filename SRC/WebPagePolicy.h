#pragma once
// CWebPagePolicy: what the pages of one browser view may do, stated once by
// the view's owner when it makes the view. Two kinds:
//
// - the program's own pages ("folivex:" pages the program writes): their
//   script runs, may load only the program's own scripts, and may call the
//   owner's methods through window.external;
// - pages from outside (saved web pages, feed items, attachment files):
//   no page script at all, no bridge, no frames (a saved page's frames from
//   its own pack aside), forms or plug-ins, and no remote loads unless the
//   owner's "show pictures" choice lets pictures in;
// - web sites the user browses in a view of its own: their script runs;
//   the bridge answers only the top frame of the places the owner lists.
//
// In the first two, a page may move its view only to "folivex:" pages and
// "about:blank" (plus the places the owner lists); a link to a web site the
// user clicks opens in the desktop's browser, and every other scheme
// ("file:", "javascript:", ...) is refused. Web sites may go to http(s) and
// "about:blank" only: never to the program's pages, "file:" or any other
// scheme, and the program's scheme answers none of their requests.
//
// In every kind, a file a page offers for download is saved only when the
// user's click started it, and only where the user says (WebDownloads.h).
//
//   auto policy = CWebPagePolicy::OutsidePages(showPictures);
//   view->SetPolicy(policy);
//   InsertContentPolicy(html, policy.ContentSecurityPolicy());

#include <string>
#include <vector>

class CWebPagePolicy {
 public:
  static CWebPagePolicy ProgramPages();
  static CWebPagePolicy OutsidePages(bool showPictures = false);
  static CWebPagePolicy WebSites();

  // Pages whose address begins with `prefix` (a folder of the program's
  // own files, a site the owner names) count as the owner's: the view may go
  // there and their script reaches the bridge. A prefix that ends inside a
  // path segment or the host matches only up to the segment's end
  // ("http://h:80" is not "http://h:8080/").
  CWebPagePolicy& AllowPlace(const std::string& prefix);
  // A web link the user clicks opens in the view itself (a reader that
  // browses), not in the desktop's browser; the web page it shows may then
  // move on among web pages. Pages still cannot leave the program's pages
  // for the web by themselves.
  CWebPagePolicy& FollowWebLinks() {
    followWebLinks_ = true;
    return *this;
  }
  bool FollowsWebLinks() const { return followWebLinks_; }
  // The program's page runs its script but gets no window.external: a page
  // that shows outside text needs nothing of the owner.
  CWebPagePolicy& WithoutBridge() {
    bridge_ = false;
    return *this;
  }
  // The page's frames may show addresses beginning with `prefix` (a saved
  // web page's own pack) and nothing else; without it no page has frames.
  CWebPagePolicy& AllowFramesFrom(const std::string& prefix) {
    frames_ = prefix;
    return *this;
  }

  bool PageScriptsRun() const { return kind_ != Kind::kOutside; }
  // The view may load the program's own pages ("folivex:").
  bool ServesProgramScheme() const { return kind_ != Kind::kWeb; }
  // A page (not the owner) may move the view, or one of its frames, there.
  bool MayNavigate(const std::string& url) const;
  // A message of the bridge is served while the view shows this page.
  bool BridgeAnswers(const std::string& mainFrameUrl) const;
  // URI patterns of the pages the bridge's script is put into.
  std::vector<std::string> BridgePatterns() const;
  std::string ContentSecurityPolicy() const;

  // A user's click on such a link goes to the desktop's browser.
  static bool OpensOutside(const std::string& url);

 private:
  enum class Kind { kProgram, kOutside, kWeb };
  CWebPagePolicy(Kind kind, bool showPictures) : kind_(kind), showPictures_(showPictures) {}
  bool InPlace(const std::string& url) const;

  Kind kind_;
  bool showPictures_;
  bool followWebLinks_ = false;
  bool bridge_ = true;
  std::string frames_;
  std::vector<std::string> places_;
};

// Puts the policy's meta element in front of everything a browser would
// treat as content (text, elements), after a byte-order mark, white space,
// comments, a document type and processing instructions only: a meta
// element that lands in the body is ignored.
void InsertContentPolicy(std::string& html, const std::string& policy);
