#include "Folivex/ui/AssertTrace.h"

#include <string>

#include <wx/debug.h>
#include <wx/log.h>
#include <wx/string.h>

#include "SRC/TraceLog.h"
#include "SRC/WxStringUtf8.h"

namespace {

void TraceAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                 const wxString& message) {
  // The texts are converted without the toolkit's checked conversion, which
  // would fail its check again on the text that failed it first.
  const std::string where = Utf8OfWindowText(file);
  const std::string name = Utf8OfWindowText(function);
  TraceLogPrintf(TraceLogLocation{where.c_str(), line, name.c_str(), TraceLevel::Unexpected}, "wxAssert: %s %s",
                 Utf8OfWindowText(condition).c_str(), Utf8OfWindowText(message).c_str());
}

class CToolkitLogTrace final : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    TraceLevel traced = TraceLevel::Info;
    if (level <= wxLOG_Error)
      traced = TraceLevel::Error;
    else if (level == wxLOG_Warning)
      traced = TraceLevel::Warning;
    else if (level >= wxLOG_Debug)
      traced = TraceLevel::Debug;
    TraceLogPrintf(TraceLogLocation{"toolkit", 0, "wxLog", traced}, "%s", Utf8OfWindowText(text).c_str());
  }
};

}  // namespace

void InstallAssertTrace() { wxSetAssertHandler(&TraceAssert); }

// The target replaced is left alone: it may belong to whoever set it (a test
// keeping the lines), and the toolkit makes its own only on first use.
void InstallToolkitLogTrace() { wxLog::SetActiveTarget(new CToolkitLogTrace()); }
