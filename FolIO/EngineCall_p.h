#pragma once
// The boundary of an engine interface call: the body throws, the caller gets
// an HRESULT and, for a failure, the message as the thread's error info, the
// way a component reports to its callers.

#include "Platform/ComError.h"
#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace FolIO {

template<class Body>
HRESULT EngineCall(const char* source, Body&& body) noexcept
{
    try {
        return body();
    } catch (const CComError& e) {
        SetErrorInfo(e.Text(), source);
        return e.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        SetErrorInfo(e.what(), source);
        return E_FAIL;
    }
}

// Hands an object out through an interface out-parameter with a reference
// of the caller's own.
template<class Interface, class Object>
HRESULT HandOut(const CComPtr<Object>& object, Interface** out)
{
    Interface* p = object.Get();
    if (p)
        p->AddRef();
    *out = p;
    return S_OK;
}

} // namespace FolIO
