/*
 * Checks which CComPtr and CComQIPtr operations add, move or drop a reference. One object is made
 * for each test, and every step compares its count with the number of pointers known to hold it.
 */
#include "Platform/tests/ComTestInterfaces.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class ComPtrTest : public ::testing::Test {
protected:
    void SetUp() override { object = MakeComObject<CCounter>(); }
    void TearDown() override
    {
        object = nullptr;
        EXPECT_EQ(CCounter::liveCount, 0) << "a reference leaked";
    }

    // The fixture's own pointer is included, so an object that nobody else holds gives 1.
    ULONG Refs() const { return RefCountOf(static_cast<ICounter*>(object.Get())); }

    CComPtr<CCounter> object;
};

TEST_F(ComPtrTest, CopyAddsMoveTransfersDestructionReleases)
{
    {
        CComPtr<ICounter> copy = object;
        EXPECT_EQ(Refs(), 2u);
        CComPtr<ICounter> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(Refs(), 2u);
        CComPtr<ICounter> assigned;
        assigned = moved;
        EXPECT_EQ(Refs(), 3u);
        assigned = assigned;
        EXPECT_EQ(Refs(), 3u) << "self-assignment keeps the count";
        // Before this, object, moved and assigned hold one each. The target drops its own and
        // takes over the one from moved, which leaves 2.
        assigned = std::move(moved);
        EXPECT_EQ(Refs(), 2u) << "move-assignment releases what the target held";
    }
    EXPECT_EQ(Refs(), 1u);
}

TEST_F(ComPtrTest, AttachDetachAndOutParameter)
{
    ICounter* raw = object;
    // Makes the reference that Attach adopts below. Without it, the pointer would release one it
    // never owned.
    raw->AddRef();
    {
        CComPtr<ICounter> adopted;
        adopted.Attach(raw);
        EXPECT_EQ(Refs(), 2u) << "Attach takes over the reference without adding one";
        ICounter* detached = adopted.Detach();
        EXPECT_EQ(detached, raw);
        EXPECT_FALSE(adopted);
        EXPECT_EQ(Refs(), 2u);
        // After Detach no smart pointer is responsible for the reference, so it has to be released
        // by hand.
        detached->Release();
    }
    CComPtr<INamed> named;
    ASSERT_EQ(static_cast<INamed*>(object.Get())->QueryInterface(&named), S_OK);
    EXPECT_STREQ(named->Name(), "counter");
    EXPECT_EQ(Refs(), 2u);

    ICounter* copied = nullptr;
    // The temporary drops its reference at the end of the statement, so the 3 are object, named
    // and copied.
    EXPECT_EQ(CComPtr<ICounter>(object).CopyTo(&copied), S_OK);
    EXPECT_EQ(Refs(), 3u);
    copied->Release();
    EXPECT_EQ(CComPtr<ICounter>(object).CopyTo(nullptr), E_POINTER);
}

TEST_F(ComPtrTest, QueryInterfaceToOtherTypes)
{
    CComPtr<ICounter> counter = object;
    CComPtr<INamed> named = counter.QueryInterface<INamed>();
    ASSERT_TRUE(named);
    EXPECT_FALSE(counter.QueryInterface<IUnimplemented>());

    CComQIPtr<ICounter> back(named);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Next(), 1);
    EXPECT_FALSE(CComQIPtr<IUnimplemented>(named));
    EXPECT_FALSE(CComQIPtr<ICounter>(static_cast<IUnknown*>(nullptr)));

    CComPtr<ICounter> empty;
    EXPECT_FALSE(empty.QueryInterface<INamed>());
    INamed* out = reinterpret_cast<INamed*>(0x1);
    // With no object to ask, the call fails and still clears the out pointer.
    EXPECT_EQ(empty.QueryInterface(&out), E_POINTER);
    EXPECT_EQ(out, nullptr);
    // These are object, counter, named and back; the refused and empty queries left nothing
    // behind.
    EXPECT_EQ(Refs(), 4u);
}

} // namespace
