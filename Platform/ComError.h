#pragma once
// CComError: the exception that carries a failed HRESULT ("COM error").
//
// A failing interface call is turned into a CComError by ThrowIfFailed; the
// catch clauses log "Exception[0x%08X]:%ws" with Error() and Text(). A
// server that fails a call publishes a description as the calling thread's
// error info (SetErrorInfo); ThrowIfFailed takes it over, so the caller sees
// the server's message instead of the bare system text.

#include "Platform/ComBase.h"

#include <exception>
#include <optional>
#include <string>

class CComError : public std::exception {
public:
    explicit CComError(HRESULT hr, std::string description = {}, std::string source = {}, const IID& iid = GUID_NULL);

    HRESULT Error() const noexcept { return hr_; }
    // The failing object's description; empty when it gave none.
    const std::string& Description() const noexcept { return description_; }
    const std::string& Source() const noexcept { return source_; }
    // The interface whose call failed (GUID_NULL when not known).
    const IID& Guid() const noexcept { return iid_; }
    // The system's text for the code, as SystemMessageText gives it.
    const std::string& ErrorMessage() const noexcept { return systemText_; }
    // The description when it is not empty, else the system text.
    const std::string& Text() const noexcept { return description_.empty() ? systemText_ : description_; }

    // UTF-8: the same as Text().
    const char* what() const noexcept override { return Text().c_str(); }

private:
    HRESULT hr_;
    std::string description_;
    std::string source_;
    IID iid_;
    std::string systemText_;
};

// The system's message for an HRESULT, without a trailing line break. Codes
// without a text: 0x8004xxxx with xxxx >= 0x0201 give "IDispatch error #%d"
// (xxxx - 0x0200), every other one "Unknown error 0x%0lX".
std::string SystemMessageText(HRESULT hr);

// The per-thread error info a failing server leaves for its caller.
struct ErrorInfo {
    std::string description;
    std::string source;
};

// Makes `description` the calling thread's error info; an empty description
// clears it (an error info without text counts as none).
void SetErrorInfo(std::string description, std::string source = {});
// Returns the thread's error info and clears it, as reading it once does.
std::optional<ErrorInfo> TakeErrorInfo();

// Throws CComError for a failed hr with the thread's pending error info.
void ThrowIfFailed(HRESULT hr, const IID& iid = GUID_NULL);
// Throws CComError for a failed hr with the given description and source.
void ThrowIfFailed(HRESULT hr, const std::string& description, const std::string& source = {});

// Lets a caller ask whether an object's interface publishes error info.
struct ISupportErrorInfo : IUnknown {
    static constexpr IID kIID = GuidLiteral("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
    // S_OK when calls through `iid` publish error info, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;
};
