#include "rss/RssErrors.h"

#include <cstdint>

#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"

namespace {

// The text a failing Open, ItemCount or NewCount logs and publishes keeps
// to the 256 characters of its buffer.
constexpr std::size_t kFailureTextCharacters = 255;

std::string CutToCharacters(const std::string& text, std::size_t limit)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit)
            return text.substr(0, i);
    return text;
}

} // namespace

void SetComErrorText(const std::string& text)
{
    SetLastErrorText("%s", text.c_str());
    PublishComErrorInfo();
}

void PublishComErrorInfo()
{
    const std::string text = ErrorManager::GetErrorText();
    if (!text.empty())
        SetErrorInfo(text);
}

void SetComErrorInfo(const std::string& text)
{
    SetErrorInfo(text);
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
    TakeErrorInfo();
    const std::string text = CutToCharacters(FormatComErrorText(error), kFailureTextCharacters);
    ReportCaughtFailure(CatchSite{TraceLogLocation{"Rss", __LINE__, function, TraceLevel::Exception}, nullptr, true},
                        text, kComErrorClause);
    SetComErrorInfo(text);
    return E_FAIL;
}

void LogFailedCreation(const char* function, int line, HRESULT hr, const char* expression)
{
    TraceLogPrintf(TraceLogLocation{"Rss", line, function, TraceLevel::Error}, "Failed(0x%p);%s",
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(hr))), expression);
}

void LogEngineError(const char* function, int line, const std::string& text)
{
    TraceLogPrintf(TraceLogLocation{"Rss", line, function, TraceLevel::Error}, "%s", text.c_str());
}
