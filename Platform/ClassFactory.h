#pragma once
// IClassFactory: makes the objects of one component class. In-process
// servers hand one out from DllGetClassObject; a program registers its own
// with CClassRegistry. CClassFactory<T> is the factory of a class that
// CComObjectRoot implements.

#include "Platform/ComError.h"
#include "Platform/ComObject.h"

#include <new>

struct IClassFactory : IUnknown {
    static constexpr IID kIID = GuidLiteral("{00000001-0000-0000-C000-000000000046}");

    // A new object, asked for `iid`. `outer` is for aggregation, which a
    // factory may refuse with CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    // Servers here stay loaded for the life of the process, so this only
    // answers S_OK.
    virtual HRESULT LockServer(bool lock) = 0;
};

template<class T>
class CClassFactory final : public CComObjectRoot<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        try {
            return MakeComObject<T>()->QueryInterface(iid, object);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const CComError& error) {
            // A constructor that fails tells the caller why, as a call would.
            SetErrorInfo(error.Description(), error.Source());
            return error.Error();
        }
    }

    HRESULT LockServer(bool) override { return S_OK; }
};
