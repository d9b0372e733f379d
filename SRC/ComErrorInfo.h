#pragma once
// How the component servers of the system (the feed engine, the auto-update
// server) report a failed call to their client: the client reads a readable
// description as the thread's error info next to the failing result.
//
// Every method of such a server follows one catch pattern: its body runs
// inside RunComMethod, which turns a caught error into a trace record
// "%s[Exception:%d]" at level Exception from the method, publishes the same
// text as error info and answers E_FAIL. A method that refuses its
// arguments (E_POINTER, E_INVALIDARG) does so before that body and leaves
// neither a record nor error info.

#include <exception>
#include <string>

#include "Platform/ComError.h"
#include "SRC/CatchSite.h"
#include "SRC/TraceLog.h"

// Publishes a text as the thread's error info. The text is taken as it
// stands: a percent sign in it is no format.
void SetComErrorInfo(const std::string& text);

// Writes the record of a caught failure at `location` (level Exception),
// publishes `text` as error info and answers E_FAIL.
HRESULT ReportComMethodFailure(const TraceLogLocation& location, const std::string& text, int clause);

// The catch pattern of a server method: `body` answers the method's result;
// a COM error (clause 7, "Exception[0x%08X]:%s" cut to 255 characters) or
// another exception (clause 5) becomes ReportComMethodFailure's E_FAIL.
//   HRESULT CUpdateDB::Reload() {
//     return RunComMethod(TRACE_LOCATION(TraceLevel::Exception), [&] { ...; return S_OK; });
//   }
template <class Body>
HRESULT RunComMethod(const TraceLogLocation& location, Body&& body) {
  return CatchFailure(body, [&](const std::string& text, int clause) {
    return ReportComMethodFailure(location, text, clause);
  });
}
