#pragma once
// The elements of the page a browser view shows, reached through the
// program's page helper ("Xslt/FolivexPage.js" of the program folder,
// shared by every view that changes outside pages). The helper runs in a
// script world of its own: the page's script cannot see or replace it, and
// nothing of the page is pasted into a script; arguments go over as JSON.
//
// Elements and documents come back as handles, valid while the page is
// shown (a new document forgets them). PageNode::Document() is the top
// frame's document.
//
//   const PageNode list = QueryHtmlElementPath(view, PageNode::Document(), "Id=list/TagName=tr,index=3");
//   const PageNode cell = GetChildElement(view, list, 1);
//
// Each call waits for the page, running a nested event loop (at most a few
// seconds): never call these from inside a browser callback.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <json/value.h>

#include "Platform/ComBase.h"

class wxWebView;

struct PageNode {
  int handle = -1;
  static PageNode Document() { return PageNode{0}; }
  explicit operator bool() const { return handle >= 0; }
};

// Path syntax: steps separated by "/", each a list of name=value parts
// separated by ","; names Id and Name (first step only), TagName and index,
// without regard to case. None when nothing is found.
PageNode QueryHtmlElementPath(wxWebView* view, PageNode document, const std::string& path);
// Only TagName and index; an empty path gives the start element.
PageNode QueryHtmlElementPathFrom(wxWebView* view, PageNode element, const std::string& path);
// The document of the frame element at the path; none for another origin's
// frame or an element that is no frame.
PageNode GetFrameDocumentAtPath(wxWebView* view, PageNode document, const std::string& path);
// The first element from `start` through its subtree whose whole class
// attribute equals the name without regard to case.
PageNode FindElementByClass(wxWebView* view, PageNode start, const std::string& className);
// The n-th (0-based) element child; none out of range.
PageNode GetChildElement(wxWebView* view, PageNode element, int n);
// A script element at the end of the document's body, with `text` as its
// text (inline) or its address; E_FAIL without document, text or body.
HRESULT InjectPageScript(wxWebView* view, PageNode document, const std::string& text, bool inlineText);
// The element's markup; empty for none.
std::string GetOuterHtml(wxWebView* view, PageNode element);

// Calls a function of the helper with the arguments (a JSON array); the
// result, or nullopt when the view, the helper or the call failed.
std::optional<Json::Value> CallPageHelper(wxWebView* view, const std::string& function, const Json::Value& arguments);

// How many helper calls on the view have gone unanswered so far (the page
// was busy past the wait). The call gave nothing either way; a caller that
// compares the count before and after a step tells "not on the page" from
// "the page did not answer". A call given up may still run in the page
// later.
unsigned PageHelperUnanswered(wxWebView* view);

// Runs `script` in the helper's script world (apart from the page's script,
// for a helper of its own that reaches the page's elements) and gives its
// result when that is a text; nothing when the view, the script or the wait
// failed. Waits as the calls above, but up to `wait` (the caller's own
// deadline for the page) for a page that keeps its script busy.
std::optional<std::string> EvaluateInHelperWorld(wxWebView* view, const std::string& script,
                                                 std::chrono::milliseconds wait);

// Tells `changed` when the page's body has stopped changing for a moment
// after a change (lists a page fills by script), until the page holds the
// import mark; each new page is watched once StartPageWatch is called on
// it. The channel belongs to the helper's world: the page cannot post to
// it. StopPageWatching before the view goes.
void WatchPageChanges(wxWebView* view, std::function<void()> changed);
bool StartPageWatch(wxWebView* view);
void StopPageWatching(wxWebView* view);

// Tells `clicked` of a real click of the user on one of the buttons the
// helper added (never a script's click), with the helper's note as JSON
// text: {"mark", "method"} as the click starts, {"end"} once the page's own
// handlers of it have run. The channel belongs to the helper's world: the
// page cannot post to it. StopControlClicks before the view goes.
void WatchControlClicks(wxWebView* view, std::function<void(const std::string& note)> clicked);
void StopControlClicks(wxWebView* view);
