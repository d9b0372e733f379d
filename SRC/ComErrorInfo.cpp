#include "SRC/ComErrorInfo.h"

void SetComErrorInfo(const std::string& text) { SetErrorInfo(text); }

HRESULT ReportComMethodFailure(const TraceLogLocation& location, const std::string& text, int clause) {
  // The client is a program of its own: nothing is shown here.
  ReportCaughtFailure(CatchSite{location, nullptr, true}, text, clause);
  SetComErrorInfo(text);
  return E_FAIL;
}
