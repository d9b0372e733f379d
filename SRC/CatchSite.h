#pragma once
// The one way a handler or worker that must not fail turns a failure into a
// log record and, where the user started the work, an error box.
//
//   bool CMyView::OnExport() {
//     return CatchAtSite(CATCH_SITE(this), [&] { return Export(); }, false);
//   }
//
// Lower layers throw; only the outermost site logs, once. The record's
// message is the failure text directly followed by the number of the clause
// that caught it, "Exception:disk full[Exception:5]", so that a log reader
// tells a standard exception (5) from a COM error (7) at a glance. Number 6
// belongs to the window library's own exception type, which this one does
// not have: its failures arrive as standard exceptions.

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "Platform/ComError.h"
#include "SRC/TraceLog.h"
#include "SRC/TraceLogHolder.h"

class wxWindow;

inline constexpr int kStdExceptionClause = 5;
inline constexpr int kComErrorClause = 7;

// "Exception:%s" with what().
std::string FormatStdExceptionMessage(const std::exception& error);
// "Exception[0x%08X]:%s" with the code and the failing object's description,
// or the system's text for the code when the object gave none.
std::string FormatComErrorText(const CComError& error);

// Passes a failure text to the process's handler. Without an installed one
// nothing is shown: logic code and tests have no windows to show it over.
void TraceExceptionHandler(const std::string& text, wxWindow* owner);

// Installs the handler for every module of the process (the window layer's
// box captioned "Exception" over `owner`, or over the application without
// one); null puts back the default. False when it cannot be installed.
bool SetTraceExceptionHandler(TraceExceptionHandlerFn handler);

struct CatchSite {
  TraceLogLocation location;
  // The window the error box opens over; null for the application's box.
  wxWindow* owner = nullptr;
  // Sites whose failures the user did not ask for (saving the configuration,
  // background updates) log and show nothing.
  bool logOnly = false;
};

#define CATCH_SITE(owner) (CatchSite{TRACE_LOCATION(TraceLevel::Exception), (owner), false})
#define CATCH_SITE_LOG_ONLY() (CatchSite{TRACE_LOCATION(TraceLevel::Exception), nullptr, true})

// Logs "%s[Exception:%d]" at level Exception with the site's location, then
// hands the text to TraceExceptionHandler unless the site only logs.
void ReportCaughtFailure(const CatchSite& site, const std::string& text, int clause);

// Runs `body` and answers its result; a CComError (clause 7) or another
// exception (clause 5) becomes its text and clause, handed to `onFailure`,
// whose answer is then returned.
template <typename Body, typename OnFailure>
std::invoke_result_t<Body&> CatchFailure(Body&& body, OnFailure&& onFailure) {
  std::string text;
  int clause = 0;
  try {
    return body();
  } catch (const CComError& error) {
    text = FormatComErrorText(error);
    clause = kComErrorClause;
  } catch (const std::exception& error) {
    text = FormatStdExceptionMessage(error);
    clause = kStdExceptionClause;
  }
  return onFailure(text, clause);
}

// Runs `body`; when it throws, reports the failure and returns `failure`.
template <typename Body, typename Result = std::invoke_result_t<Body&>>
  requires(!std::is_void_v<Result>)
Result CatchAtSite(const CatchSite& site, Body&& body, Result failure) {
  return CatchFailure(body, [&](const std::string& text, int clause) {
    ReportCaughtFailure(site, text, clause);
    return failure;
  });
}

template <typename Body>
  requires std::is_void_v<std::invoke_result_t<Body&>>
void CatchAtSite(const CatchSite& site, Body&& body) {
  CatchFailure(body, [&](const std::string& text, int clause) { ReportCaughtFailure(site, text, clause); });
}
