#include "FolIO/Collections.h"

#include "Platform/ComObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An element that records when it goes, to see who still holds it.
struct IProbe : IUnknown {
    static constexpr IID kIID = GuidLiteral("{B5D3FCE4-E0B7-4356-9355-CE0D894B372D}");
};

class CProbe final : public CComObjectRoot<IProbe> {
public:
    CProbe(std::vector<int>& log, int id) : log_(log), id_(id) {}
    ~CProbe() override { log_.push_back(id_); }

private:
    std::vector<int>& log_;
    int id_;
};

TEST(CollectionTest, EmptyCollectionHasNoItems)
{
    auto collection = MakeUnknownCollection();
    std::int32_t count = -1;
    ASSERT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    IUnknown* item = nullptr;
    EXPECT_EQ(collection->get_Item(0, &item), E_INVALIDARG);
    EXPECT_EQ(item, nullptr);
}

TEST(CollectionTest, RefusesNullPointersAndIndexesOutside)
{
    std::vector<int> log;
    auto collection = MakeUnknownCollection();
    collection->Append(MakeComObject<CProbe>(log, 1));
    collection->Append(MakeComObject<CProbe>(log, 2));
    IUnknown* item = nullptr;
    struct Case {
        const char* label;
        std::int32_t index;
        HRESULT expected;
    } cases[] = {
        {"index -1", -1, E_INVALIDARG},
        {"index equal to the count", 2, E_INVALIDARG},
        {"large index", 1000, E_INVALIDARG},
        {"first", 0, S_OK},
        {"last", 1, S_OK},
    };
    for (const auto& c : cases) {
        CComPtr<IUnknown> got;
        EXPECT_EQ(collection->get_Item(c.index, &got), c.expected) << c.label;
        EXPECT_EQ(got != nullptr, c.expected == S_OK) << c.label;
    }
    EXPECT_EQ(collection->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(collection->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(item, nullptr);
}

TEST(CollectionTest, ElementsOutliveTheCollectionAndGoFromTheTail)
{
    std::vector<int> log;
    CComPtr<IUnknown> kept;
    {
        auto collection = MakeUnknownCollection();
        for (int id = 1; id <= 3; ++id)
            collection->Append(MakeComObject<CProbe>(log, id));
        ASSERT_EQ(collection->get_Item(1, &kept), S_OK);
        CComPtr<IUnknownCollection> asInterface = collection.QueryInterface<IUnknownCollection>();
        ASSERT_TRUE(asInterface);
        EXPECT_TRUE(collection.QueryInterface<IDispatch>());
    }
    EXPECT_EQ(log, (std::vector<int>{3, 1}));
    ASSERT_TRUE(kept.QueryInterface<IProbe>());
    kept = nullptr;
    EXPECT_EQ(log, (std::vector<int>{3, 1, 2}));
}

} // namespace
