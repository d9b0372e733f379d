// Record pages of the periodical site read into the database through the
// engine, and the links the plug-in refuses to follow.

#include "FolIO/ILIRecord.h"
#include "FolIO/importmanage/IORecord.h"
#include "FolIO/plugin/TaskValues.h"
#include "Perioscan/RecordPage.h"
#include "Perioscan/RecordUpdate.h"
#include "Perioscan/tests/SearchFixture.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Perioscan::Test {

namespace {

// Reads from the source folder named by the environment, or from the current folder if it is not
// set. A file that cannot be opened gives an empty string, which the missing.html case relies on.
std::string Fixture(const std::string& name)
{
    const char* source = std::getenv("FOLIVEX_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/Perioscan/tests/data/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class RecordPageTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        // The second group of the pattern is the file name. Both spellings of the folder are
        // served, since links in either case are to be followed.
        server.Get(R"(/(qk|QK)/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            const std::string name = request.matches[2];
            // A page of 3 MiB (3 << 20 bytes) is made on the spot instead of being kept as a file.
            const std::string page = name == "huge.html" ? std::string(3u << 20, 'x') : Fixture(name);
            response.set_content(page, "text/html; charset=utf-8");
        });
        // The server has to run before its address is written to the ini file, which names the
        // host whose record links the plug-in follows.
        server.Start();
        home.WriteFile("folivexcfg.ini", "[Quillet]\r\nPerioscanSite=" + server.BaseUrl() + "\r\n");
    }

    // The records the engine stored in a folder,
    // "Title|Author|AuthorAddress|Magazine|PubYear".
    std::string Stored(std::int32_t folder) const
    {
        // In SQLite, joining text with NULL gives NULL, and group_concat leaves such rows out. The
        // inner ifnull calls keep a record without an author visible, as in
        // "胃癌的早期诊断|||中华医学杂志|2020", and the outer one turns an empty folder into an empty string.
        return Scalar("SELECT ifnull(group_concat(Title || '|' || ifnull(Author,'') || '|' || ifnull(AuthorAddress,'') "
                      "|| '|' || ifnull(Magazine,'') || '|' || ifnull(PubYear,''), ';'), '') FROM Literature "
                      "JOIN FolderNexus USING(LIID) WHERE FOID=" +
                      std::to_string(folder));
    }

    CComPtr<IPluginTask> TaskInto(std::int32_t folder) const
    {
        CComPtr<IPluginTask> task = SearchTask();
        EXPECT_EQ(task->SetTargetFolder(Folder(folder).Get()), S_OK);
        return task;
    }

    // The search gets the task as its setting, and through it the folder its records go to.
    CComPtr<IOnlineSearch> SearchOf(IPluginTask* task) const
    {
        CComPtr<IOnlineSearch> made;
        plugin->CreateOnlineSearch(&made);
        made->putref_Setting(task);
        return made;
    }

    Folivex::Test::LoopbackHttpServer server;
    // Atomic because the server's handler raises it while the test reads it.
    std::atomic<int> requests{0};
};

} // namespace

// S_OK means that the link was followed, not that a record was found: pages without a title or
// detail, the oversized page and the empty one give it too, but store nothing.
TEST_F(RecordPageTest, ARecordPageGoesIntoTheDatabaseThroughTheEngine)
{
    const struct {
        const char* page;
        const char* stored; // empty: no record
    } cases[] = {
        {"record-author-address.html", "肝癌的综合治疗|张三|北京大学医学部|中华医学杂志|2020"},
        {"record-author-none.html", "胃癌的早期诊断|||中华医学杂志|2020"},
        {"record-author-unknown.html", "肺癌的筛查|王五||中华医学杂志|2020"},
        {"record-no-title.html", ""},
        {"record-no-detail.html", ""},
        {"huge.html", ""},
        {"missing.html", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Each page gets a folder and a task of its own, so the stored text shows just what that
        // page brought.
        const std::int32_t folder = AddFolder(2, c.page);
        const CComPtr<IPluginTask> task = TaskInto(folder);
        const CComPtr<IOnlineSearch> search = SearchOf(task.Get());
        const int before = requests;
        EXPECT_EQ(search->UpdateFromUrl(server.BaseUrl() + "/qk/" + c.page), S_OK);
        EXPECT_EQ(requests, before + 1);
        EXPECT_EQ(Stored(folder), c.stored);
    }
}

// The host has to match exactly. localhost is refused although it reaches the same server, and so
// are the site's address placed in a query, before an @ or at the start of a longer host name.
// Other schemes and paths that do not begin with the record folder are refused as well.
TEST_F(RecordPageTest, OnlyRecordLinksOfTheSitesHostAreFollowed)
{
    const std::string port = std::to_string(server.Port());
    const struct {
        std::string url;
        HRESULT answer;
    } cases[] = {
        {server.BaseUrl() + "/qk/record-author-address.html", S_OK},
        {server.BaseUrl() + "/QK/record-author-none.html", S_OK},
        {"http://localhost:" + port + "/qk/record-author-address.html", S_FALSE},
        {"http://evil.test/?x=127.0.0.1/qk/", S_FALSE},
        {"http://127.0.0.1@evil.test/qk/1.html", S_FALSE},
        {"http://127.0.0.1.evil.test:" + port + "/qk/1.html", S_FALSE},
        {"ftp://127.0.0.1:" + port + "/qk/1.html", S_FALSE},
        {"file:///qk/1.html", S_FALSE},
        {server.BaseUrl() + "/asp/qk/1.html", S_FALSE},
        {"", S_FALSE},
        {"not a url", S_FALSE},
    };
    const std::int32_t folder = AddFolder(2, "记录页");
    const CComPtr<IPluginTask> task = TaskInto(folder);
    const CComPtr<IOnlineSearch> search = SearchOf(task.Get());
    for (const auto& c : cases) {
        const int before = requests;
        EXPECT_EQ(search->UpdateFromUrl(c.url), c.answer) << c.url;
        // A refused link must not reach the record pages at all, so the count stays where it was;
        // a followed one raises it by exactly one.
        EXPECT_EQ(requests - before, c.answer == S_OK ? 1 : 0) << c.url;
    }
    // Each link handed over its own record once.
    EXPECT_EQ(Stored(folder), "肝癌的综合治疗|张三|北京大学医学部|中华医学杂志|2020;胃癌的早期诊断|||中华医学杂志|2020");
}

// Checks the parser alone, without server or engine, on input that is empty, binary, very long or
// very deep.
TEST(RecordPageParts, HostilePagesGiveNothingOrTheirParts)
{
    // Of ten thousand strong elements only the first, "0", is expected as the authors.
    std::string strongs = "<div class=\"contains\"><h1>题</h1>";
    for (int i = 0; i < 10000; ++i)
        strongs += "<strong>" + std::to_string(i) + "</strong>";
    strongs += "</div>";
    // Twenty thousand unclosed div elements put the record far down the tree, where a parser that
    // recurses per level could run out of stack.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<div>";
    deep += "<div class=\"contains\"><h1>深</h1></div>";
    // The binary page is built with its length of 12, because it begins with a zero byte and would
    // otherwise be an empty string. The blank title contains a no-break space (C2 A0), which has
    // to count as blank too.
    const struct {
        const char* label;
        std::string page;
        std::optional<std::string> title;
        std::string authors;
    } cases[] = {
        {"empty", "", std::nullopt, ""},
        {"not HTML", std::string("\x00\xff\xfe binary \x01", 12), std::nullopt, ""},
        {"no contains", "<html><h1>题</h1><strong>张三</strong></html>", std::nullopt, ""},
        {"GBK declared", "<meta charset=\"gbk\"><div class=\"contains\"><h1>\xB8\xCE</h1></div>", "\xB8\xCE", ""},
        {"ten thousand strongs", strongs, "题", "0"},
        {"deeply nested", deep, "深", ""},
        {"blank title", "<div class=\"contains\"><h1> \xC2\xA0 </h1><strong>张三</strong></div>", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::optional<RecordPageParts> parts = ParseRecordPage(c.page);
        // Ends the test on a mismatch, so that neither optional is read below when only one has a
        // value.
        ASSERT_EQ(parts.has_value(), c.title.has_value()) << c.label;
        if (!parts)
            continue;
        EXPECT_EQ(parts->authors, c.authors) << c.label;
        // For the page that declares GBK only the presence of a title and the empty authors are
        // checked, not the title's bytes.
        if (std::string_view(c.label) != "GBK declared") {
            EXPECT_EQ(parts->title, *c.title) << c.label;
        }
    }
}

} // namespace Perioscan::Test

