#pragma once
// Interfaces and a component shared by the component-layer tests.

#include "Platform/ComObject.h"

#include <atomic>

struct ICounter : IDispatch {
    static constexpr IID kIID = GuidLiteral("{A1B2C3D4-0001-4000-8000-000000000001}");
    virtual int Next() = 0;
};

struct INamed : IUnknown {
    static constexpr IID kIID = GuidLiteral("{A1B2C3D4-0001-4000-8000-000000000002}");
    virtual const char* Name() = 0;
};

struct IUnimplemented : IUnknown {
    static constexpr IID kIID = GuidLiteral("{A1B2C3D4-0001-4000-8000-000000000003}");
};

// Counts its live instances so that tests see exactly when one is deleted.
class CCounter final : public CComObjectRoot<ICounter, INamed> {
public:
    static inline std::atomic<int> liveCount{0};

    CCounter() { ++liveCount; }
    ~CCounter() override { --liveCount; }

    int Next() override { return ++value_; }
    const char* Name() override { return "counter"; }

private:
    int value_ = 0;
};

// Holds the current reference count by reading what AddRef/Release return.
inline ULONG RefCountOf(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}
