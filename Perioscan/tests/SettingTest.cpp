// The search setting and the saved strategy: what they write, what they
// read back, and what they make of damaged input.

#include "FolIO/ISearchHistory.h"
#include "FolIO/plugin/XmlNodeObject.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Perioscan/PolicyStream.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "Platform/TextCodec.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace Perioscan::Test {

namespace {

// The three fields not set here, `netDbId`, `subDbId` and `databaseName`, keep the defaults of a
// fresh SearchSettingData; the written text below shows them as PERIOSCAN, PSO_MZ and Perioscan检索.
// The first term holds a quote so that escaping in an attribute is exercised along with non-ASCII
// text.
SearchSettingData Sample()
{
    SearchSettingData data;
    data.terms = {{"", "T", "癌\"*+"}, {"AND", "K", "肝"}};
    data.beginYear = 2001;
    data.endYear = 2020;
    data.expression = "T=癌*K=肝";
    data.expressionForUser = "癌[T] 与 肝[K]";
    data.resultCount = 37;
    data.name = "名";
    data.remark = "注";
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, so .5
    // is noon. The value is exact in binary, which lets the tests compare it with ==.
    data.searchTime = 45000.5; // 2023-03-15 12:00:00
    data.updateId = 4;
    return data;
}

CComPtr<CNSearchSetting> SettingOf(const SearchSettingData& data)
{
    auto setting = MakeComObject<CNSearchSetting>();
    setting->SetData(data);
    return setting;
}

// The count is passed apart from the text so that a test can state a wrong one. It goes first as
// four bytes, lowest first: a count of 44 becomes 2C 00 00 00.
std::vector<std::uint8_t> Framed(std::u16string_view text, std::uint32_t count)
{
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                    static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    // Each UTF-16 unit also goes low byte first: 肝 (U+809D) becomes 9D 80.
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The honest frame: the count is in bytes, not characters, hence twice the number of UTF-16 units.
// `<Root>` has 6 units and is counted as 12.
std::vector<std::uint8_t> Framed(std::string_view utf8)
{
    const std::u16string text = Platform::Utf8ToUtf16(utf8);
    return Framed(text, static_cast<std::uint32_t>(text.size() * 2));
}

// The setting read from a strategy into a setting that holds `Sample()`.
std::pair<HRESULT, SearchSettingData> LoadedFrom(const std::vector<std::uint8_t>& bytes)
{
    // Starting from known content rather than an empty setting shows which fields a load left
    // alone.
    auto setting = SettingOf(Sample());
    CDomDocument document;
    CDomNode policy;
    auto stream = CMemoryStream::Create(bytes);
    HRESULT result = ReadPolicy(stream.Get(), document, policy);
    // A failed read skips the load, so the caller gets the read's own error and the data still
    // equals `Sample()`.
    if (SUCCEEDED(result))
        result = setting->Load(MakeComObject<CXmlNodeObject>(policy).Get());
    return {result, setting->Data()};
}

// Compares field by field, so a field added to SearchSettingData must be added here too, or the
// round-trip, clone and damage tests will not notice its loss.
bool SameContent(const SearchSettingData& a, const SearchSettingData& b)
{
    return a.netDbId == b.netDbId && a.subDbId == b.subDbId && a.terms == b.terms && a.beginYear == b.beginYear &&
           a.endYear == b.endYear && a.databaseName == b.databaseName && a.expression == b.expression &&
           a.expressionForUser == b.expressionForUser && a.resultCount == b.resultCount && a.name == b.name &&
           a.remark == b.remark && a.searchTime == b.searchTime && a.updateId == b.updateId;
}

} // namespace

// Pins the stored form byte for byte: the order of elements and attributes, the empty Logic
// attribute that is still written, the quote as `&quot;` while * and + stay plain, and no XML
// declaration or byte order mark after the count. Reordering the writer's output fails this test
// even where the reader would still accept it.
TEST(PerioscanPolicy, WritesTheCountedUtf16TextOfRootPolicy)
{
    auto stream = CMemoryStream::Create();
    ASSERT_EQ(WritePolicy(stream.Get(), SettingOf(Sample()).Get()), S_OK);
    const std::string expected =
        "<Root><Policy><ITEM NetDBID=\"PERIOSCAN\" SubDBID=\"PSO_MZ\"><List>"
        "<Item Logic=\"\" Field=\"T\" Content=\"癌&quot;*+\"/><Item Logic=\"AND\" Field=\"K\" Content=\"肝\"/></List></ITEM>"
        "<ListExpression>T=癌*K=肝</ListExpression><ListExpressionForUser>癌[T] 与 肝[K]</ListExpressionForUser>"
        "<Other name=\"名\" remark=\"注\" result=\"37\" dbname=\"Perioscan检索\" year1=\"2001\" year2=\"2020\" "
        "updid=\"4\" time=\"45000.5\"/></Policy></Root>";
    EXPECT_EQ(stream->Bytes(), Framed(expected));
}

TEST(PerioscanPolicy, ASavedStrategyLoadsBackWhole)
{
    auto stream = CMemoryStream::Create();
    ASSERT_EQ(WritePolicy(stream.Get(), SettingOf(Sample()).Get()), S_OK);
    // A fresh setting, not one made from `Sample()`, so the terms, years and texts compared below
    // can only have come from the stream.
    auto loaded = MakeComObject<CNSearchSetting>();
    CDomDocument document;
    CDomNode policy;
    // Reading begins at the stream's current position, which the write has moved on; without the
    // rewind the count would not be found.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(ReadPolicy(stream.Get(), document, policy), S_OK);
    loaded->Load(MakeComObject<CXmlNodeObject>(policy).Get());
    EXPECT_TRUE(SameContent(loaded->Data(), Sample()));
}

TEST(PerioscanPolicy, ADamagedStreamFailsAndLeavesTheSettingAlone)
{
    // 22 characters, so 44 bytes. The third case claims 46, two more than follow.
    const std::u16string good = Platform::Utf8ToUtf16("<Root><Policy/></Root>");
    // The first two cases end before the four-byte count is complete. 0x7FFFFFFE is even, so a
    // check for odd counts cannot be what refuses it. The cases after that are framed correctly
    // and fail on their content: a root without Policy, a root name in the wrong case, and text
    // that is not XML.
    const std::vector<std::uint8_t> cases[] = {
        {},
        {4, 0},
        Framed(good, static_cast<std::uint32_t>(good.size() * 2 + 2)), // count beyond the stream
        Framed(good, 3),                                               // odd count
        Framed(good, 0x7FFFFFFE),                                      // far beyond the limit
        Framed("<Root><Other/></Root>"),
        Framed("<ROOT><Policy/></ROOT>"),
        Framed("not xml at all"),
        Framed(""),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto [result, data] = LoadedFrom(cases[i]);
        EXPECT_TRUE(FAILED(result)) << i;
        EXPECT_TRUE(SameContent(data, Sample())) << i;
    }
}

// Unreadable values are not all treated alike. A year of "0" or "19x9" leaves the 2001 of
// `Sample()` in place, while an unreadable result count or time becomes 0. "1e3" gives 0, neither
// 1 nor 1000, so a number counts only when its whole text fits; "-4" and the out-of-range "1e300"
// also end as 0.
TEST(PerioscanSetting, LoadTakesOnlyWhatItCanRead)
{
    const struct {
        const char* other;
        int beginYear;
        std::uint32_t result;
        double time;
    } cases[] = {
        {R"(year1="0" result="12" time="45001")", 2001, 12, 45001},
        {R"(year1="19x9" result="1e3" time="abc")", 2001, 0, 0},
        {R"(year1="1995" result="-4" time="1e300")", 1995, 0, 0},
    };
    for (const auto& c : cases) {
        // ITEM is present but has no List, which empties the terms instead of keeping the two from
        // `Sample()`.
        const std::string xml = std::string("<Root><Policy><ITEM NetDBID=\"PERIOSCAN\" SubDBID=\"PSO_MZ\"/>") +
                                "<ListExpression/><ListExpressionForUser/><Other " + c.other + "/></Policy></Root>";
        const auto [hr, data] = LoadedFrom(Framed(xml));
        EXPECT_EQ(hr, S_OK) << c.other;
        EXPECT_EQ(data.beginYear, c.beginYear) << c.other;
        EXPECT_EQ(data.resultCount, c.result) << c.other;
        EXPECT_EQ(data.searchTime, c.time) << c.other;
        EXPECT_TRUE(data.terms.empty());
    }
    // Without "ITEM" nothing changes.
    const auto [hr, data] = LoadedFrom(Framed("<Root><Policy><ListExpression>x</ListExpression></Policy></Root>"));
    // A policy without ITEM is still a success, so the result alone does not tell a caller whether
    // anything was loaded.
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(SameContent(data, Sample()));
}

TEST(PerioscanSetting, ColumnsValuesAndUpdateId)
{
    auto setting = SettingOf(Sample());
    std::string columns;
    setting->GetColumns(&columns);
    EXPECT_EQ(columns, "检索策略;数据库名称;检索结果;检索时间;备注");
    // 检索策略 shows the expression written for the user, not the one in `expression`. 名称 is answered
    // although the column list above does not name it, and an unknown column gives S_OK with empty
    // text rather than an error.
    const std::pair<const char*, const char*> texts[] = {
        {"检索策略", "癌[T] 与 肝[K]"}, {"数据库名称", "Perioscan检索"}, {"检索结果", "37条"},
        {"检索时间", "2023-03-15 12:00:00"}, {"备注", "注"}, {"名称", "名"}, {"别的", ""}};
    for (const auto& [column, text] : texts) {
        Variant value;
        EXPECT_EQ(setting->GetColumnValue(column, &value), S_OK);
        EXPECT_EQ(value.StringValue(), text) << column;
    }
    EXPECT_EQ(setting->GetColumnValue("名称", nullptr), E_FAIL);

    // The text "5" is not converted: UpdateID takes a number only, and the refused calls must
    // leave the 4 from `Sample()` in place.
    const Variant text(std::string("5"));
    EXPECT_EQ(setting->SetValue("UpdateID", &text), E_INVALIDARG);
    EXPECT_EQ(setting->SetValue("UpdateID", nullptr), E_INVALIDARG);
    EXPECT_EQ(setting->Data().updateId, 4);
    const Variant number(std::int32_t{11});
    EXPECT_EQ(setting->SetValue("UpdateID", &number), S_OK);
    EXPECT_EQ(setting->Data().updateId, 11);
    // These two names accept even the text that UpdateID refused. An unknown name gives S_FALSE,
    // which SUCCEEDED counts as success, so a caller that needs to know must compare with S_OK.
    EXPECT_EQ(setting->SetValue("BeginUpdate", &text), S_OK);
    EXPECT_EQ(setting->SetValue("EndUpdate", &text), S_OK);
    EXPECT_EQ(setting->SetValue("Policy", &text), S_FALSE);
}

TEST(PerioscanSetting, ACloneEqualsTheOriginal)
{
    // The registry is one instance for the whole process. Each test that needs the class registers
    // it itself, so the tests do not depend on the order they run in.
    CClassRegistry::Instance().RegisterCreatableClass<CNSearchSetting>(CLSID_NSearchSetting);
    CComPtr<ISearchSetting> copy;
    ASSERT_EQ(SettingOf(Sample())->Clone(&copy), S_OK);
    ASSERT_TRUE(copy);
    // The cast is unchecked; it holds only while Clone makes an object of the same class.
    EXPECT_TRUE(SameContent(static_cast<CNSearchSetting*>(copy.Get())->Data(), Sample()));
}

TEST(PerioscanSetting, TheHistoryListsASavedSettingAfterAReload)
{
    CClassRegistry::Instance().RegisterCreatableClass<CNSearchSetting>(CLSID_NSearchSetting);
    Folivex::Test::TempProgramFolder home;
    {
        // The block releases the plug-in and its history before the file is looked for, so nothing
        // below can be answered from the objects that held the entry in memory.
        auto plugin = MakeComObject<PerioscanPlugin>();
        ASSERT_EQ(plugin->SetPath(1, (home.Path().string() + "/").c_str()), S_OK);
        const CComPtr<ISearchHistory> history = plugin->SearchHistory();
        ASSERT_TRUE(history);
        ASSERT_EQ(history->Add(SettingOf(Sample()).Get()), S_OK);
    }
    ASSERT_TRUE(std::filesystem::exists(home.Path() / "HistoryList.xml"));

    CComPtr<ISearchHistory> reread;
    ASSERT_EQ(CreateInstance(CLSID_SearchHistory, &reread), S_OK);
    // Ties the kind of entry to the class that represents it, and comes before Load so that the
    // mapping is in place when the entries are read.
    reread->RegisterSettingClass("PSO_SEARCH", FormatGuid(CLSID_NSearchSetting));
    ASSERT_EQ(reread->Load((home.Path() / "HistoryList.xml").string()), S_OK);
    std::int32_t count = 0;
    reread->GetCount(&count);
    // Stops the test here when the list is empty, before item 0 is asked for.
    ASSERT_GE(count, 1);
    CComPtr<ISearchSetting> entry;
    ASSERT_EQ(reread->GetItem(0, &entry), S_OK);
    std::string columns;
    entry->GetColumns(&columns);
    EXPECT_EQ(columns, "检索策略;数据库名称;检索结果;检索时间;备注");
    // The column names are the same for any setting of this class; the hit count is what shows
    // that the saved data came back too.
    Variant hits;
    entry->GetColumnValue("检索结果", &hits);
    EXPECT_EQ(hits.StringValue(), "37条");
}

} // namespace Perioscan::Test
