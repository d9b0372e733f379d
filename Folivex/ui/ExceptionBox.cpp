#include "Folivex/ui/ExceptionBox.h"

#include <cstdio>
#include <string_view>

#include <wx/app.h>
#include <wx/thread.h>

#include "Folivex/ui/EngineProblems.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"

namespace {

// A failure the message delivery caught: logged, as its handler's own site
// would have, with the message's number.
void LogMessageFailure(UINT message, const std::exception* error) {
  const CatchSite site{TraceLogLocation{"Folivex", __LINE__, "MessageDelivery::Deliver", TraceLevel::Exception},
                       nullptr, true};
  const std::string number = "[message 0x" + [message] {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(message));
    return std::string(hex);
  }() + "]";
  if (const auto* com = dynamic_cast<const CComError*>(error))
    ReportCaughtFailure(site, FormatComErrorText(*com) + number, kComErrorClause);
  else if (error)
    ReportCaughtFailure(site, FormatStdExceptionMessage(*error) + number, kStdExceptionClause);
  else
    ReportCaughtFailure(site, "Exception:unknown" + number, 0);
}

}  // namespace

bool InstallTraceExceptionHandler() {
  Platform::SetMessageFailureReporter(&LogMessageFailure);
  return SetTraceExceptionHandler(&ShowExceptionBox);
}

bool ReportExceptionInMainLoop() {
  try {
    CatchAtSite(CatchSite{TraceLogLocation{"Folivex", __LINE__, "CFolivexApp::OnExceptionInMainLoop",
                                           TraceLevel::Exception},
                          nullptr, false},
                [] { throw; });
    return true;
  } catch (...) {
    // Of no kind this program throws: nothing tells what state it left.
    TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, "CFolivexApp::OnExceptionInMainLoop", TraceLevel::Fatal},
                   "Exception:unknown");
    return false;
  }
}

void ShowExceptionBox(const std::string& text, wxWindow* owner) {
  if (!wxTheApp) return;
  if (!wxIsMainThread()) {
    wxTheApp->CallAfter([text] { ShowExceptionBox(text, nullptr); });
    return;
  }
  const std::string caption = owner ? kExceptionBoxCaption : wxTheApp->GetAppDisplayName().utf8_string();
  ShowMessageBox("", ExceptionBoxText(text), "", owner, caption, MB_OK | MB_ICONERROR);
}

std::string ExceptionBoxText(const std::string& text) {
  // "Exception:" or "Exception[0x80004005]:" before the problem.
  constexpr std::string_view kPrefix = "Exception";
  if (text.rfind(kPrefix, 0) != 0) return EngineProblem(text).text;
  std::size_t at = kPrefix.size();
  if (at < text.size() && text[at] == '[') {
    const std::size_t close = text.find("]:", at);
    if (close == std::string::npos) return text;
    at = close + 1;
  }
  if (at >= text.size() || text[at] != ':') return text;
  const std::string problem = text.substr(at + 1);
  return problem.empty() ? std::string(kUnknownFailureText) : EngineProblem(problem).text;
}
