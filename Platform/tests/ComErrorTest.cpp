/*
 * Follows an error from its code to the text a caller sees. SetErrorInfo leaves a description on
 * the thread, ThrowIfFailed moves it into the exception, and without one the text falls back to
 * the system message for the code.
 */
#include "Platform/ComError.h"

#include <gtest/gtest.h>

namespace {

class ComErrorTest : public ::testing::Test {
protected:
    // Empties the thread's error info, which would otherwise reach the next test.
    void TearDown() override { TakeErrorInfo(); }
};

TEST_F(ComErrorTest, SystemTextOfACode)
{
    struct Case {
        const char* label;
        HRESULT hr;
        const char* text;
    };
    // The dispatch number is the distance from 0x80040200, so 0x80040205 gives #5. The base itself
    // would give #0 and counts as unknown, as does the code just below it.
    const Case cases[] = {
        {"known code, no line break", E_POINTER, "Invalid pointer"},
        {"unspecified", E_FAIL, "Unspecified error"},
        {"class not registered", REGDB_E_CLASSNOTREG, "Class not registered"},
        {"dispatch code", MakeHResult(0x80040205), "IDispatch error #5"},
        {"dispatch base itself", MakeHResult(0x80040200), "Unknown error 0x80040200"},
        {"below the dispatch range", MakeHResult(0x800401FF), "Unknown error 0x800401FF"},
        {"other facility", MakeHResult(0x8ABC0205), "Unknown error 0x8ABC0205"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SystemMessageText(c.hr), c.text);
    }
}

TEST_F(ComErrorTest, TextIsTheDescriptionOrElseTheSystemText)
{
    const CComError described(E_FAIL, "数据库已关闭", "CUpdateManager::Start");
    EXPECT_EQ(described.Text(), "数据库已关闭");
    EXPECT_STREQ(described.what(), "数据库已关闭");
    EXPECT_EQ(described.Source(), "CUpdateManager::Start");
    // The system text stays available even when a description takes its place in Text().
    EXPECT_EQ(described.ErrorMessage(), "Unspecified error");

    const CComError bare(E_POINTER);
    EXPECT_TRUE(bare.Description().empty());
    EXPECT_EQ(bare.Text(), "Invalid pointer");
}

TEST_F(ComErrorTest, ThrowIfFailedTakesTheThreadsErrorInfoOnce)
{
    // S_FALSE is a success code, so it must pass through without an exception.
    EXPECT_NO_THROW(ThrowIfFailed(S_FALSE));

    SetErrorInfo("记录集中没有内容", "Rss");
    try {
        ThrowIfFailed(E_FAIL);
        FAIL() << "no exception";
    } catch (const CComError& error) {
        EXPECT_EQ(error.Error(), E_FAIL);
        EXPECT_EQ(error.Description(), "记录集中没有内容");
        EXPECT_EQ(error.Source(), "Rss");
    }
    try {
        ThrowIfFailed(E_FAIL);
        FAIL() << "no exception";
    } catch (const CComError& error) {
        EXPECT_TRUE(error.Description().empty()) << "the error info was used up by the first throw";
    }
}

TEST_F(ComErrorTest, EmptyDescriptionCountsAsNoErrorInfo)
{
    SetErrorInfo("stale");
    // The empty text must replace "stale", not be ignored, or the old description would be
    // attached to the next unrelated failure.
    SetErrorInfo("");
    EXPECT_FALSE(TakeErrorInfo().has_value());
    EXPECT_THROW(ThrowIfFailed(E_INVALIDARG, "bad index", "Item"), CComError);
}

} // namespace
