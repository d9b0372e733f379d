#pragma once
// CComObjectRoot<Ifaces...>: reference counting and QueryInterface for a
// class that implements the listed interfaces.
//
//   class CPlugin final : public CComObjectRoot<IPlugin, ISupportErrorInfo> { ... };
//   CComPtr<CPlugin> plugin = MakeComObject<CPlugin>(arguments);
//
// The count is atomic because objects are shared between worker threads.
// QueryInterface answers IUnknown, each listed interface and, when one of
// them is a dual interface, IDispatch; any other id goes to
// QueryOtherInterface, which a class overrides for the base interfaces of a
// listed one or for an interface it keeps in a member.
// The object deletes itself when the last reference goes.

#include "Platform/ComBase.h"
#include "Platform/ComPtr.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

template<class... Ifaces>
class CComObjectRoot : public Ifaces... {
    static_assert(sizeof...(Ifaces) > 0, "a component implements at least one interface");
    static_assert((std::is_base_of_v<IUnknown, Ifaces> && ...), "every listed type must be an interface");

    using First = std::tuple_element_t<0, std::tuple<Ifaces...>>;

public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::kIID)
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            static_cast<void>((FindListed<Ifaces>(iid, object) || ...));
        if (*object) {
            AddRef();
            return S_OK;
        }
        return QueryOtherInterface(iid, object);
    }

    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override
    {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CComObjectRoot() = default;
    ~CComObjectRoot() override = default;
    CComObjectRoot(const CComObjectRoot&) = delete;
    CComObjectRoot& operator=(const CComObjectRoot&) = delete;

    // For interfaces not in the list. A found interface must be returned
    // with a reference added (AddRef) and S_OK; *object is null on entry.
    virtual HRESULT QueryOtherInterface(const IID&, void**) { return E_NOINTERFACE; }

private:
    template<class I>
    bool FindListed(const IID& iid, void** object)
    {
        if (iid == IidOf<I>())
            *object = static_cast<I*>(this);
        else if constexpr (std::is_base_of_v<IDispatch, I>) {
            if (iid == IDispatch::kIID)
                *object = static_cast<IDispatch*>(static_cast<I*>(this));
        }
        return *object != nullptr;
    }

    // A new object starts with the one reference MakeComObject hands out.
    std::atomic<ULONG> refs_{1};
};

// Creates T with its single first reference owned by the returned pointer.
template<class T, class... Args>
CComPtr<T> MakeComObject(Args&&... args)
{
    CComPtr<T> result;
    result.Attach(new T(std::forward<Args>(args)...));
    return result;
}
