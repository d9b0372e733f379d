#pragma once
// CComPtr<T>: owns one reference to a component interface.
//
// Copying adds a reference, moving transfers it, destruction releases it.
// `&ptr` hands the raw slot to an out-parameter (the pointer must be empty,
// as an out-parameter overwrites without releasing). QueryInterface<U>()
// asks the object for another of its interfaces.

#include "Platform/ComBase.h"

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>

template<class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}

    // Adds a reference: the caller keeps its own.
    CComPtr(T* p) noexcept : p_(p)
    {
        if (p_)
            p_->AddRef();
    }

    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p_) {}
    CComPtr(CComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

    template<class U>
        requires std::is_convertible_v<U*, T*>
    CComPtr(const CComPtr<U>& other) noexcept : CComPtr(static_cast<T*>(other.Get())) {}

    ~CComPtr() { Release(); }

    CComPtr& operator=(const CComPtr& other) noexcept
    {
        CComPtr(other).Swap(*this);
        return *this;
    }

    CComPtr& operator=(CComPtr&& other) noexcept
    {
        CComPtr(std::move(other)).Swap(*this);
        return *this;
    }

    CComPtr& operator=(T* p) noexcept
    {
        CComPtr(p).Swap(*this);
        return *this;
    }

    CComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    // Takes over a reference the caller already owns (no AddRef).
    void Attach(T* p) noexcept
    {
        Release();
        p_ = p;
    }

    // Gives up ownership without Release; the caller now owns the reference.
    [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }

    void Release() noexcept
    {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }

    // Hands a new reference to an out-parameter: S_OK, or E_POINTER for null.
    HRESULT CopyTo(T** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = p_;
        if (p_)
            p_->AddRef();
        return S_OK;
    }

    // Asks for another interface of the same object. Null when this pointer
    // is empty or the object lacks U.
    template<class U>
    CComPtr<U> QueryInterface() const noexcept
    {
        CComPtr<U> result;
        if (p_)
            p_->QueryInterface(IidOf<U>(), reinterpret_cast<void**>(&result));
        return result;
    }

    template<class U>
    HRESULT QueryInterface(U** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!p_)
            return E_POINTER;
        return p_->QueryInterface(IidOf<U>(), reinterpret_cast<void**>(out));
    }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept
    {
        assert(p_);
        return p_;
    }
    T& operator*() const noexcept
    {
        assert(p_);
        return *p_;
    }
    operator T*() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    T** operator&() noexcept
    {
        assert(!p_ && "out-parameter would leak the held reference");
        return &p_;
    }

    void Swap(CComPtr& other) noexcept { std::swap(p_, other.p_); }

private:
    T* p_ = nullptr;
};

// CComQIPtr<T>: a CComPtr<T> filled by asking any interface for T.
template<class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(IUnknown* p) noexcept
    {
        if (p)
            p->QueryInterface(IidOf<T>(), reinterpret_cast<void**>(&static_cast<CComPtr<T>&>(*this)));
    }
    template<class U>
    CComQIPtr(const CComPtr<U>& p) noexcept : CComQIPtr(static_cast<IUnknown*>(p.Get())) {}
};
