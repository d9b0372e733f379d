#pragma once
// How the feed engine's methods report failures to their client.
//
// Each failing call carries its own text: the step that fails sets the
// thread's error info itself, and no method republishes the library's last
// error text (ErrorManager), which any earlier call or other thread may have
// stored meanwhile. A method that fails inside the data engine returns the engine's HRESULT and leaves, as
// the thread's error info, the engine's own description when there is one,
// else the engine's generic text "函数运行产生COM异常". Open, ItemCount and
// NewCount instead log "Exception[0x%08X]:%s" and answer E_FAIL with that
// text. A duplicate name or address (RssLib::RSS_E_DUPLICATE) carries no
// error info, and argument errors none either.

#include <exception>
#include <new>
#include <string>

#include "Platform/ComError.h"
#include "SRC/ComErrorInfo.h"
#include "SRC/TraceLog.h"

// The engine's text for a failure inside the data engine.
inline constexpr const char* kComExceptionText = "函数运行产生COM异常";

// Stores the text as the last error text and publishes that same text as
// the call's error info.
void SetComErrorText(const std::string& text);
// The thread's error info when it has one already, else the error's own
// description, else `text` (stored and published).
void ReportComError(const CComError& error, const char* text);

// Runs a method's work, turning a COM error into its HRESULT with the
// error info of ReportComError; other failures publish their text and give
// E_FAIL (E_OUTOFMEMORY for memory).
template<class F>
HRESULT RunEngineMethod(F&& work)
{
    try {
        return work();
    } catch (const CComError& error) {
        ReportComError(error, kComExceptionText);
        return error.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        SetComErrorText(error.what());
        return E_FAIL;
    }
}

// As RunEngineMethod for the methods that answer E_FAIL: a COM error is
// logged as "Exception[0x%08X]:%s" from `function` and published.
HRESULT ReportComErrorAsFailure(const CComError& error, const char* function);

template<class F>
HRESULT RunEngineMethodOrFail(const char* function, F&& work)
{
    try {
        return work();
    } catch (const CComError& error) {
        return ReportComErrorAsFailure(error, function);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        SetComErrorText(error.what());
        return E_FAIL;
    }
}

// "Failed(0x%p);%s" at level Error from the function, for a failed creation.
void LogFailedCreation(const char* function, int line, HRESULT hr, const char* expression);
// A text at level Error from the function ("目标[%d]不存在" ...).
void LogEngineError(const char* function, int line, const std::string& text);
