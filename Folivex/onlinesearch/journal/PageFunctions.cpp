#include "Folivex/onlinesearch/journal/PageFunctions.h"

#include <json/json.h>
#include <wx/webview.h>

#include "SRC/DHTMLCtrl.h"
#include "SRC/PageScript.h"

namespace {

std::string ToJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

constexpr const char* kUnknown = "\x01unknown";

}  // namespace

wxWebView* GetPageScript(CDHTMLCtrl* view) { return view ? view->GetWebView() : nullptr; }

HRESULT InvokeScriptByName(wxWebView* script, const std::string& name, const Json::Value& arguments,
                           std::string* result) {
  if (!script) return E_FAIL;
  const Json::Value list = arguments.isArray() ? arguments : Json::Value(Json::arrayValue);
  const std::string call = "(function () { var f = window[" + ToJson(Json::Value(name)) +
                           "]; if (typeof f !== 'function') return '\\u0001unknown'; var r = f.apply(null, " +
                           ToJson(list) + "); return r === undefined || r === null ? '' : String(r); })()";
  wxString output;
  if (!RunScriptAndWait(script, call, &output)) return E_FAIL;
  const std::string text = output.utf8_string();
  if (text == kUnknown) return DISP_E_UNKNOWNNAME;
  if (result) *result = text;
  return S_OK;
}

HRESULT CallPageFunction(CDHTMLCtrl* view, const std::string& name, std::string* result,
                         const Json::Value& arguments) {
  return InvokeScriptByName(GetPageScript(view), name, arguments, result);
}
