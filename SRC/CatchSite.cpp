/*
 * Builds the texts of caught failures and passes them on to the trace log and to the handler that
 * CTraceLogHolder keeps. Both formatters cut the whole text, prefix included. Reporting logs first
 * and calls the handler afterwards, so the record is written before any box opens.
 */
#include "SRC/CatchSite.h"

#include <cstdint>
#include <cstdio>

namespace {

// The text goes into an error box and one log line; like the boxes of the
// program it is kept to 255 characters.
constexpr std::size_t kFailureTextLimit = 255;

std::string CutToLimit(std::string text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "文" has three
    // bytes but counts once. The cut thus falls before a whole character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++characters > kFailureTextLimit) {
      text.resize(i);
      break;
    }
  }
  return text;
}

}  // namespace

std::string FormatStdExceptionMessage(const std::exception& error) {
  return CutToLimit(std::string("Exception:") + error.what());
}

std::string FormatComErrorText(const CComError& error) {
  char code[32];
  std::snprintf(code, sizeof code, "Exception[0x%08X]:", static_cast<std::uint32_t>(error.Error()));
  return CutToLimit(code + error.Text());
}

void TraceExceptionHandler(const std::string& text, wxWindow* owner) {
  if (TraceExceptionHandlerFn handler = CTraceLogHolder::GetExceptionHandler()) handler(text, owner);
}

bool SetTraceExceptionHandler(TraceExceptionHandlerFn handler) {
  return CTraceLogHolder::SetExceptionHandler(handler);
}

void ReportCaughtFailure(const CatchSite& site, const std::string& text, int clause) {
  TraceLogLocation location = site.location;
  location.level = TraceLevel::Exception;
  // The clause number is added after the cut, so even the longest text keeps it.
  TraceLogPrintf(location, "%s[Exception:%d]", text.c_str(), clause);
  if (!site.logOnly) TraceExceptionHandler(text, site.owner);
}
