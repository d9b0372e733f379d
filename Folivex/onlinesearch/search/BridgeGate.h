#pragma once
// The gate of the browser search's bridge. A page's call of a method that
// imports records, starts an export or sends a request is answered only
// while a real click of the user on one of the program's own buttons is
// being dispatched, for the method of that button, from a page of the site
// the method belongs to. The click comes from the page helper's world (the
// page cannot post there) with a one-time mark the program gave the
// page's buttons; a mark is taken once, and a click opens the gate for one
// call. Web of Science's export form carries a one-time mark of its own.
// Window-free.

#include <set>
#include <string>
#include <string_view>

// A random mark the program hands to a page: the mark issued last is taken
// once, and then is void.
class OneTimeMark {
 public:
  // A fresh mark; the one before is void.
  const std::string& Issue();
  // True for the mark issued last, once.
  bool Take(std::string_view mark);
  // The mark issued last, empty when none is open.
  const std::string& Open() const { return mark_; }
  void Void() { mark_.clear(); }

 private:
  std::string mark_;
};

class BridgeGate {
 public:
  // The site (BrowserSites::Code) whose pages may call the method (names
  // ignore case); kNoSite for a method no site calls.
  static int SiteOfMethod(std::string_view method);

  // A mark for the page's buttons to carry next. The page's marks not yet taken stay open (the page may answer the
  // program's calls late) until the next page (Close).
  std::string MarkButtons();
  // A real click on a button of `method`, with the mark the button carried:
  // opens the gate for one call of that method. False, opening nothing, for
  // a mark not open (used, or of another page).
  bool ClickStarted(std::string_view mark, std::string_view method);
  // The click's dispatch is over: a call after it is a script's.
  void ClickEnded();
  // A new page, or the view going: nothing is open.
  void Close();

  // Whether the bridge answers a call of `method` from the top page, which
  // shows the site `siteOfPage`; an answered call takes the click's
  // opening. `refusal` tells why not.
  bool Admit(std::string_view method, int siteOfPage, std::string* refusal = nullptr);

 private:
  std::set<std::string> buttons_;
  // The method of the click being dispatched.
  std::string clickMethod_;
};
