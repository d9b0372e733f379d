#pragma once
// The plug-in's helper over the site's pages, one script run in the
// browser's helper world (apart from the page's own script, which can
// neither see nor replace it; both share the page's elements). It holds the
// plug-in's FindHtmlElement and FindFrameDocument and the few things each
// step of the driver does with the elements they find. Every value goes in
// and comes back as JSON; nothing of the user's or the page's text is ever
// pasted into a script.
//
// Paths: steps separated by "/", each a list of conditions separated by
// ","; a condition is a key, "=" and a value, the keys "Id", "Name",
// "TagName" (keys and tag names without regard to case) and "index" (which
// of the matches, from 0). Each step looks among the elements below the one
// the step before found. A frame gives its document only when it is of the
// page's own origin.
//
// Each call waits for the page (a nested event loop): never call it from
// inside a browser callback.

#include <chrono>
#include <optional>
#include <string>

#include <json/value.h>

class wxWebView;

namespace Perioscan {

// Calls the helper's function with the arguments (a JSON array); its
// result, or nothing when the view, the helper or the call failed, or the
// page kept its script busy past `wait`.
//
//   FillSearch(expression, beginYear, endYear) -> "" or the missing element
//   TraceText()                                -> the text of "trace", or null
//   PageLink(page) -> {"clicked":true} | {"shown":n or null} | {"missing":what}
//   PrepareExport() -> {"fields":[[name,value],…],"charset":…} | {"missing":what}
//   SubmitExport(action, fields, charset)      -> true when the form went
//   ExportFields() -> {"No":…,"WXID":…,"Class":…,"Flag":…} | {"missing":what}
std::optional<Json::Value> CallSitePage(wxWebView* view, const std::string& function, const Json::Value& arguments,
                                        std::chrono::milliseconds wait);

} // namespace Perioscan
