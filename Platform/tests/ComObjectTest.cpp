/*
 * Checks the reference counting and interface queries that CComObjectRoot gives its components.
 * The tests compare the counts returned by AddRef and Release with the number of live CCounter
 * objects, so a leak and an early delete both show.
 */
#include "Platform/tests/ComTestInterfaces.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class ComObjectTest : public ::testing::Test {
protected:
    // The count is shared by all tests, so checking it first keeps an earlier leak from being
    // blamed on this test.
    void SetUp() override { ASSERT_EQ(CCounter::liveCount, 0); }
    void TearDown() override { EXPECT_EQ(CCounter::liveCount, 0) << "an object leaked"; }
};

TEST_F(ComObjectTest, StartsWithOneReferenceAndDiesWithTheLast)
{
    CComPtr<CCounter> counter = MakeComObject<CCounter>();
    // CCounter reaches IUnknown through both of its interfaces, so the cast has to choose one of
    // them.
    EXPECT_EQ(RefCountOf(static_cast<ICounter*>(counter.Get())), 1u);
    // A plain pointer adds no reference. The AddRef below makes two, and clearing the smart
    // pointer leaves the one that raw must release.
    ICounter* raw = counter;
    EXPECT_EQ(raw->AddRef(), 2u);
    counter = nullptr;
    EXPECT_EQ(CCounter::liveCount, 1);
    EXPECT_EQ(raw->Release(), 0u);
    EXPECT_EQ(CCounter::liveCount, 0);
}

TEST_F(ComObjectTest, QueryInterfaceAnswersTheListedInterfacesAndTheirIdentity)
{
    CComPtr<CCounter> counter = MakeComObject<CCounter>();
    IUnknown* identity = nullptr;
    // The identity is asked for through INamed, while the loop asks through ICounter, so equal
    // pointers show that both sides agree.
    ASSERT_EQ(static_cast<INamed*>(counter.Get())->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&identity)), S_OK);

    struct Case {
        const char* label;
        IID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IUnknown", IUnknown::kIID, S_OK},
        {"first listed", ICounter::kIID, S_OK},
        {"second listed", INamed::kIID, S_OK},
        {"dual base", IDispatch::kIID, S_OK},
        {"not implemented", IUnimplemented::kIID, E_NOINTERFACE},
        {"null id", GUID_NULL, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as a non-null junk value, so that a refused query is seen to write null and not
        // merely to leave the variable alone.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(static_cast<ICounter*>(counter.Get())->QueryInterface(c.iid, &out), c.expected);
        if (c.expected == S_OK) {
            ASSERT_NE(out, nullptr);
            auto* answered = static_cast<IUnknown*>(out);
            CComPtr<IUnknown> same;
            answered->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&same));
            EXPECT_EQ(same.Get(), identity) << "every interface leads back to one IUnknown";
            answered->Release();
        } else {
            EXPECT_EQ(out, nullptr) << "a refused interface leaves a null pointer";
        }
    }
    EXPECT_EQ(counter->QueryInterface(ICounter::kIID, nullptr), E_POINTER);
    // The two are counter and identity; each successful query in the loop has been paired with a
    // release.
    EXPECT_EQ(RefCountOf(identity), 2u) << "failed queries add no reference";
    identity->Release();
}

class CWithExtra final : public CComObjectRoot<INamed> {
public:
    const char* Name() override { return "extra"; }

protected:
    // Receives the ids that the interface list does not cover. Here ICounter is answered by a
    // separate inner object, and all others are refused.
    HRESULT QueryOtherInterface(const IID& iid, void** object) override
    {
        if (iid != ICounter::kIID)
            return E_NOINTERFACE;
        // The caller gets a reference of its own, so its Release does not take away the one inner_
        // holds.
        inner_->AddRef();
        *object = inner_.Get();
        return S_OK;
    }

private:
    CComPtr<ICounter> inner_ = MakeComObject<CCounter>();
};

TEST_F(ComObjectTest, OtherInterfacesGoToTheOverride)
{
    CComPtr<INamed> named = MakeComObject<CWithExtra>();
    EXPECT_EQ(named.QueryInterface<ICounter>()->Next(), 1);
    EXPECT_FALSE(named.QueryInterface<IUnimplemented>());
}

TEST_F(ComObjectTest, ConcurrentReferencesDeleteExactlyOnce)
{
    CComPtr<ICounter> counter = MakeComObject<CCounter>();
    std::vector<std::thread> threads;
    // Each thread's copy is made here, before the thread runs, so clearing counter below cannot
    // delete the object too early. Every round adds and drops two references, 80,000 pairs over
    // the four threads, and whichever holder is last must delete.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy = counter]() {
            for (int i = 0; i < 10000; ++i) {
                CComPtr<ICounter> again = copy;
                CComPtr<INamed> other = again.QueryInterface<INamed>();
            }
        });
    counter = nullptr;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CCounter::liveCount, 0);
}

} // namespace
