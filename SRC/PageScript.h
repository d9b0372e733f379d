#pragma once
// Script and editing commands of the page a browser view shows, shared by
// every view of the program.
//
//   ExecJavaScript(view, "ShowField('Title', true);");
//   std::string result;
//   CallPageScript(view, "hideSearch", &result);
//   ExecDocumentCommand(view, &CGID_MSHTML, IDM_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER);
//
// ExecJavaScript does not wait for the script. CallPageScript waits for the
// result, running a nested event loop: never call it from inside a browser
// callback (a page request, a script message).
//
// While a script's answer is awaited the program's events run, but no idle
// pass: a window closed meanwhile (the user's Alt+F4 as a page loads) is
// deleted once the wait is over, never under the code that waits.

#include <string>

#include <wx/app.h>

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

class wxString;
class wxWebView;

// The command group of the editing commands the program's views run.
inline constexpr GUID CGID_MSHTML = GuidLiteral("{DE4BA900-59CA-11CF-9592-444553540000}");

// Ids of that group the program uses.
enum : DWORD {
  IDM_COPY = 15,
  IDM_CUT = 16,
  IDM_DELETE = 17,
  IDM_FONTNAME = 18,
  IDM_FONTSIZE = 19,
  IDM_PASTE = 26,
  IDM_PRINT = 27,
  IDM_SELECTALL = 31,
  IDM_UNDO = 43,
  IDM_BOLD = 52,
  IDM_ITALIC = 56,
  IDM_UNDERLINE = 63,
  IDM_FIND = 67,
  IDM_PRINTPREVIEW = 2003,
  IDM_SUPERSCRIPT = 2247,
  IDM_SUBSCRIPT = 2248,
};

enum : DWORD { OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_DONTPROMPTUSER = 2 };

inline constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = MakeHResult(0x80040100);
inline constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = MakeHResult(0x80040104);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);

// Runs the script in the page; S_OK once it is handed over, E_FAIL without
// a view.
HRESULT ExecJavaScript(wxWebView* view, const std::string& script);

// Calls the page's global function `name` without arguments and gives its
// result as text. DISP_E_UNKNOWNNAME when the page has no such function,
// E_FAIL without a view or when the function throws.
HRESULT CallPageScript(wxWebView* view, const std::string& name, std::string* result = nullptr);

// One command of CGID_MSHTML on the page: E_NOTIMPL without a group,
// E_FAIL without a view, OLECMDERR_E_UNKNOWNGROUP for another group and
// OLECMDERR_E_NOTSUPPORTED for a command this browser has no counterpart of
// (the find box). IDM_FONTNAME takes the name (VT_BSTR), IDM_FONTSIZE the
// size 1-7 as an integer.
HRESULT ExecDocumentCommand(wxWebView* view, const GUID* group, DWORD command, DWORD option = OLECMDEXECOPT_DODEFAULT,
                            const Variant* input = nullptr, Variant* output = nullptr);

// Runs `script` in the page and waits for its answer, as the browser view's
// own synchronous run does, with no idle pass meanwhile. False when the
// script failed.
bool RunScriptAndWait(wxWebView* view, const std::string& script, wxString* output);

// True while a page script's answer is awaited.
bool PageScriptAwaited();

// Held around any other wait for a page or the browser (a helper script's
// answer, a navigation the page's click starts), and around work on a worker
// that holds what the idle pass reads (the database connection, for the
// whole of a compaction): the same rule as for the script runs above, no
// idle pass until it ends.
class PageScriptWait {
 public:
  PageScriptWait();
  ~PageScriptWait();
  PageScriptWait(const PageScriptWait&) = delete;
  PageScriptWait& operator=(const PageScriptWait&) = delete;
};

// The application object of every program that shows web views: its idle
// pass (idle handlers, deletion of closed windows) waits while a page
// script's answer is awaited.
class CPageScriptApp : public wxApp {
 public:
  bool ProcessIdle() override;
};
