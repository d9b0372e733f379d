#include "SRC/PageScript.h"

#include <json/json.h>
#include <wx/webview.h>

namespace {

int scriptsAwaited = 0;

// What the call answers when the page has no such function: no function's
// text result starts with a control character in practice.
constexpr const char* kUnknown = "\x01unknown";

std::string Quote(const std::string& text) {
  Json::StreamWriterBuilder builder;
  builder["emitUTF8"] = true;
  return Json::writeString(builder, Json::Value(text));
}

HRESULT ExecCommand(wxWebView* view, const char* command, const std::string& value = {}) {
  return ExecJavaScript(view, std::string("document.execCommand(") + Quote(command) + ", false, " +
                                  (value.empty() ? std::string("null") : Quote(value)) + ");");
}

}  // namespace

PageScriptWait::PageScriptWait() { ++scriptsAwaited; }

PageScriptWait::~PageScriptWait() {
  // The idle pass held back meanwhile runs at the next turn of the loop.
  if (--scriptsAwaited == 0) wxWakeUpIdle();
}

bool RunScriptAndWait(wxWebView* view, const std::string& script, wxString* output) {
  const PageScriptWait wait;
  return view->RunScript(wxString::FromUTF8(script), output);
}

bool PageScriptAwaited() { return scriptsAwaited > 0; }

bool CPageScriptApp::ProcessIdle() { return !PageScriptAwaited() && wxApp::ProcessIdle(); }

HRESULT ExecJavaScript(wxWebView* view, const std::string& script) {
  if (!view) return E_FAIL;
  view->RunScriptAsync(wxString::FromUTF8(script));
  return S_OK;
}

HRESULT CallPageScript(wxWebView* view, const std::string& name, std::string* result) {
  if (!view) return E_FAIL;
  const std::string script = "(function () { var f = window[" + Quote(name) +
                             "]; if (typeof f !== 'function') return '\\u0001unknown';"
                             " var r = f(); return r === undefined || r === null ? '' : String(r); })()";
  wxString output;
  if (!RunScriptAndWait(view, script, &output)) return E_FAIL;
  const std::string text = output.utf8_string();
  if (text == kUnknown) return DISP_E_UNKNOWNNAME;
  if (result) *result = text;
  return S_OK;
}

HRESULT ExecDocumentCommand(wxWebView* view, const GUID* group, DWORD command, DWORD /*option*/,
                            const Variant* input, Variant* /*output*/) {
  if (!group) return E_NOTIMPL;
  if (!view) return E_FAIL;
  if (*group != CGID_MSHTML) return OLECMDERR_E_UNKNOWNGROUP;
  switch (command) {
    case IDM_COPY: view->Copy(); return S_OK;
    case IDM_CUT: view->Cut(); return S_OK;
    case IDM_PASTE: view->Paste(); return S_OK;
    case IDM_UNDO: view->Undo(); return S_OK;
    case IDM_DELETE: view->DeleteSelection(); return S_OK;
    case IDM_SELECTALL: view->SelectAll(); return S_OK;
    case IDM_PRINT:
    case IDM_PRINTPREVIEW: view->Print(); return S_OK;
    case IDM_BOLD: return ExecCommand(view, "bold");
    case IDM_ITALIC: return ExecCommand(view, "italic");
    case IDM_UNDERLINE: return ExecCommand(view, "underline");
    case IDM_SUPERSCRIPT: return ExecCommand(view, "superscript");
    case IDM_SUBSCRIPT: return ExecCommand(view, "subscript");
    case IDM_FONTNAME:
      if (!input || input->Type() != VT_BSTR) return E_INVALIDARG;
      return ExecCommand(view, "fontName", input->StringValue());
    case IDM_FONTSIZE: {
      const std::optional<std::int32_t> size = input ? input->ToInt32() : std::nullopt;
      if (!size || *size < 1 || *size > 7) return E_INVALIDARG;
      return ExecCommand(view, "fontSize", std::to_string(*size));
    }
    default: return OLECMDERR_E_NOTSUPPORTED;
  }
}
