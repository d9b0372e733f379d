/*
 * Turns failures into the thread's error info and into trace lines. SetComErrorText and both log
 * functions hand their text over as an argument of "%s", so a percent sign in it is not read as a
 * format.
 */
#include "rss/RssErrors.h"

#include <cstdint>

#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"

void SetComErrorText(const std::string& text)
{
    SetLastErrorText("%s", text.c_str());
    SetComErrorInfo(text);
}

void ReportComError(const CComError& error, const char* text)
{
    if (auto pending = TakeErrorInfo()) {
        SetErrorInfo(std::move(pending->description), std::move(pending->source));
        return;
    }
    if (!error.Description().empty()) {
        SetErrorInfo(error.Description(), error.Source());
        return;
    }
    SetComErrorText(text);
}

HRESULT ReportComErrorAsFailure(const CComError& error, const char* function)
{
    // Info the engine left is dropped first, so the client reads the formatted text.
    TakeErrorInfo();
    return ReportComMethodFailure(TraceLogLocation{"Rss", __LINE__, function, TraceLevel::Exception},
                                  FormatComErrorText(error), kComErrorClause);
}

void LogFailedCreation(const char* function, int line, HRESULT hr, const char* expression)
{
    // The step through uint32_t stops sign extension: E_FAIL prints 80004005, not
    // FFFFFFFF80004005.
    TraceLogPrintf(TraceLogLocation{"Rss", line, function, TraceLevel::Error}, "Failed(0x%p);%s",
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(hr))), expression);
}

void LogEngineError(const char* function, int line, const std::string& text)
{
    TraceLogPrintf(TraceLogLocation{"Rss", line, function, TraceLevel::Error}, "%s", text.c_str());
}
