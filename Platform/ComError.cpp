#include "Platform/ComError.h"

#include <cstdio>
#include <cstdint>
#include <utility>

namespace {

struct SystemText {
    HRESULT hr;
    const char* text;
};

// The messages the platform's message table gives for the codes the
// program meets, in the wording users and logs know.
constexpr SystemText kSystemTexts[] = {
    {S_OK, "The operation completed successfully."},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied."},
    {E_HANDLE, "The handle is invalid."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {E_PENDING, "The data necessary to complete this operation is not yet available."},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {REGDB_E_READREGDB, "Could not read key from registry"},
    {REGDB_E_WRITEREGDB, "Could not write key to registry"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_DLLNOTFOUND, "DLL for class not found"},
    {CO_E_ERRORINDLL, "Error in the DLL"},
    {DISP_E_TYPEMISMATCH, "Type mismatch."},
    {DISP_E_OVERFLOW, "Out of present range."},
    {DISP_E_BADINDEX, "Invalid index."},
    {STG_E_INVALIDFUNCTION, "Unable to perform requested operation."},
    {STG_E_FILENOTFOUND, "%1 could not be found."},
    {STG_E_ACCESSDENIED, "Access Denied."},
    {STG_E_INVALIDPOINTER, "Invalid pointer error."},
    {STG_E_SEEKERROR, "An error occurred during a seek operation."},
    {STG_E_WRITEFAULT, "A disk error occurred during a write operation."},
    {STG_E_READFAULT, "A disk error occurred during a read operation."},
    {STG_E_INVALIDPARAMETER, "Invalid parameter error."},
    {STG_E_MEDIUMFULL, "There is insufficient disk space to complete operation."},
};

thread_local std::optional<ErrorInfo> tPendingErrorInfo;

} // namespace

std::string SystemMessageText(HRESULT hr)
{
    for (const auto& entry : kSystemTexts)
        if (entry.hr == hr)
            return entry.text;

    const auto code = static_cast<std::uint32_t>(hr);
    char buffer[32];
    if ((code >> 16) == 0x8004 && (code & 0xFFFF) >= 0x0200 && (code & 0xFFFF) != 0x0200) {
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", static_cast<int>((code & 0xFFFF) - 0x0200));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0X", code);
    return buffer;
}

CComError::CComError(HRESULT hr, std::string description, std::string source, const IID& iid)
    : hr_(hr)
    , description_(std::move(description))
    , source_(std::move(source))
    , iid_(iid)
    , systemText_(SystemMessageText(hr))
{
}

void SetErrorInfo(std::string description, std::string source)
{
    if (description.empty())
        tPendingErrorInfo.reset();
    else
        tPendingErrorInfo = ErrorInfo{std::move(description), std::move(source)};
}

std::optional<ErrorInfo> TakeErrorInfo()
{
    return std::exchange(tPendingErrorInfo, std::nullopt);
}

void ThrowIfFailed(HRESULT hr, const IID& iid)
{
    if (SUCCEEDED(hr))
        return;
    if (auto info = TakeErrorInfo())
        throw CComError(hr, std::move(info->description), std::move(info->source), iid);
    throw CComError(hr, {}, {}, iid);
}

void ThrowIfFailed(HRESULT hr, const std::string& description, const std::string& source)
{
    if (FAILED(hr))
        throw CComError(hr, description, source);
}
