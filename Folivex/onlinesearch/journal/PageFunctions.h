#pragma once
// Calling a function of the page a browser view shows, with arguments:
// CallPageFunction(view, "checkAll", &result, {true}). The arguments reach
// the page as JSON values, never as script text.

#include <string>

#include <json/value.h>

#include "Platform/ComBase.h"

class CDHTMLCtrl;
class wxWebView;

// The view's script host, or null when it has none.
wxWebView* GetPageScript(CDHTMLCtrl* view);
// DISP_E_UNKNOWNNAME when the page has no such function, E_FAIL when it
// cannot run or throws; the result as text otherwise.
HRESULT InvokeScriptByName(wxWebView* script, const std::string& name, const Json::Value& arguments,
                           std::string* result);
// E_FAIL without a script host.
HRESULT CallPageFunction(CDHTMLCtrl* view, const std::string& name, std::string* result,
                         const Json::Value& arguments = Json::Value(Json::arrayValue));
