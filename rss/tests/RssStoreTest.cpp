/*
 * Runs the feed store, its manager, folders, channels and items, against a real SQLite file in a
 * temporary folder. Each test gets its own copy of the template, opens one or more managers on it
 * and works through the COM-style interfaces, where results come back in out parameters and
 * failures as an HRESULT plus error info. Two views are compared throughout: the objects, which
 * are cached per manager, and the rows, reached by plain SQL through Sql and Count. To see what
 * was really written, a test drops its manager and opens another on the same file. Error info is
 * taken when read, so a test reads or clears it before the next call whose text it wants to check.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ComError.h"
#include "rss/RssChannel.h"
#include "rss/RssFolder.h"
#include "rss/RssItem.h"
#include "rss/RssManager.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::BuildProgramFolder;
using Folivex::Test::TempProgramFolder;

// Its own result code, so that a caller can tell a taken name or address from a real failure.
constexpr HRESULT kDuplicate = RssLib::RSS_E_DUPLICATE;

// A feed database made from the shipped template, and managers on it.
class RssStoreTest : public ::testing::Test {
protected:
    RssStoreTest()
    {
        // copy_file does not create directories, so DB must exist before the template is copied
        // into it.
        fs::create_directories(folder_.Path() / "DB");
        fs::copy_file(BuildProgramFolder() / "NewRssTab.fvr", Path());
        // Takes whatever error info is still pending, so that the first text a test reads comes
        // from its own calls.
        TakeErrorInfo();
    }

    std::string Path() const { return (folder_.Path() / "DB" / "RssTab.fvr").string(); }

    // Each call gives a separate manager on the same file. A failed Open is only recorded as a
    // test failure and the manager is returned all the same, since ASSERT cannot be used in a
    // function that returns a value.
    CComPtr<CRssManager> OpenManager() const
    {
        CComPtr<CRssManager> manager = MakeComObject<CRssManager>();
        EXPECT_EQ(manager->Open(Path()), S_OK) << ErrorText();
        return manager;
    }

    // Reading takes the error info away: a second call without a new failure gives the empty
    // string.
    static std::string ErrorText()
    {
        auto info = TakeErrorInfo();
        return info ? info->description : std::string();
    }

    // Top-level folders are made by the manager and nested ones by their parent. The two overloads
    // are told apart by the type of the first argument.
    static CComPtr<IRssFolder> AddFolder(IRssManager* manager, const std::string& name)
    {
        CComPtr<IRssFolder> folder;
        EXPECT_EQ(manager->AddFolder(name, &folder), S_OK) << name;
        return folder;
    }

    static CComPtr<IRssFolder> AddFolder(IRssFolder* parent, const std::string& name)
    {
        CComPtr<IRssFolder> folder;
        EXPECT_EQ(parent->AddFolder(name, &folder), S_OK) << name;
        return folder;
    }

    // The address must be new to the whole database, not only to this folder, which is why the
    // tests give each channel its own.
    static CComPtr<IRssChannel> AddChannel(IRssFolder* folder, const std::string& name, const std::string& url)
    {
        CComPtr<IRssChannel> channel;
        EXPECT_EQ(folder->AppendChannel(name, url, &channel), S_OK) << name;
        return channel;
    }

    // The result code is not checked. A failing call would show as an empty name in the caller's
    // comparison.
    static std::string Name(IRssFolder* folder)
    {
        std::string name;
        folder->get_Name(&name);
        return name;
    }

    static std::string Name(IRssChannel* channel)
    {
        std::string name;
        channel->get_Name(&name);
        return name;
    }

    static ULONG Id(IRssChannel* channel)
    {
        ULONG id = 0;
        channel->get_ID(&id);
        return id;
    }

    static ULONG Id(IRssFolder* folder)
    {
        ULONG id = 0;
        folder->get_ID(&id);
        return id;
    }

    // Goes past the objects straight to the manager's own connection, to plant triggers or change
    // rows behind their back. A failure becomes an exception, which ends the test.
    static void Sql(CRssManager* manager, const std::string& sql)
    {
        ThrowIfFailed(manager->Database()->Execute(sql), ISqlDatabase::kIID);
    }

    // Counts rows in the database and not cached objects. The table name is joined into the text
    // because SQL takes no parameter in that place.
    static int Count(CRssManager* manager, const std::string& table)
    {
        std::string value;
        ThrowIfFailed(manager->Database()->ExecuteScalar("SELECT count(*) FROM " + table, &value), ISqlDatabase::kIID);
        return std::stoi(value);
    }

    // Items as the download would store them, DownTime rising with `n`.
    static void AddItems(CRssManager* manager, ULONG channel, int count)
    {
        // With n starting at 1, "item 3" has DownTime 45003 and PubDate 44003. The two dates lie
        // 1000 days apart, so a test can tell which one it got.
        for (int n = 1; n <= count; ++n)
            ThrowIfFailed(manager->Database()->Execute(
                              "INSERT INTO Item(CNID,Title,Link,DownTime,PubDate) VALUES(?,?,?,?,?)",
                              {Variant(static_cast<std::int32_t>(channel)), Variant("item " + std::to_string(n)),
                               Variant("http://example.com/" + std::to_string(n)), Variant::Date(45000.0 + n),
                               Variant::Date(44000.0 + n)}),
                          ISqlDatabase::kIID);
    }

    // The fixture outlives the body of a test, so the folder is still there when the managers
    // declared in that body are released.
    TempProgramFolder folder_;
};

TEST_F(RssStoreTest, OpensOneFeedDatabaseOnceAndRefusesAnythingElse)
{
    // Bytes 18 and 19 of an SQLite file are its write and read format versions: 1 for a rollback
    // journal, 2 for WAL.
    ASSERT_EQ(folder_.ReadFile("DB/RssTab.fvr").substr(18, 2), std::string("\x01\x01")) << "laid with a rollback journal";
    CComPtr<CRssManager> manager = OpenManager();
    // A manager opens only once, even when the path is the same.
    EXPECT_EQ(manager->Open(Path()), E_FAIL);
    // The append thread writes while the window reads: the file is WAL now.
    EXPECT_EQ(folder_.ReadFile("DB/RssTab.fvr").substr(18, 2), std::string("\x02\x02"));

    // The opened manager hands out its download manager; one not opened has none.
    CComPtr<IRssDownManager> down;
    EXPECT_EQ(manager->get_DownManager(&down), S_OK);
    EXPECT_TRUE(down);
    CComPtr<IRssDownManager> none;
    EXPECT_EQ(MakeComObject<CRssManager>()->get_DownManager(&none), S_FALSE);
    EXPECT_FALSE(none);

    const fs::path damaged = folder_.WriteFile("DB/damaged.fvr", "坏了的订阅数据库, not SQLite at all");
    const fs::path other = folder_.Path() / "other.fvr";
    {
        // A second manager may open the file while the first still has it open.
        CComPtr<CRssManager> scratch = MakeComObject<CRssManager>();
        ASSERT_EQ(scratch->Open(Path()), S_OK);
        // A copy of another template, which must be refused because it is not a feed database.
        fs::copy_file(BuildProgramFolder() / "NewUserTab.fvt", other);
    }
    // Three ways to fail: a file that is not a database, one that does not exist and one of the
    // wrong kind.
    for (const fs::path& path : {damaged, folder_.Path() / "missing.fvr", other}) {
        CComPtr<CRssManager> failing = MakeComObject<CRssManager>();
        EXPECT_EQ(failing->Open(path.string()), E_FAIL) << path;
        // rfind with position 0 looks only at the start, so a result of 0 means the text begins
        // with this prefix.
        EXPECT_EQ(ErrorText().rfind("Exception[0x", 0), 0u) << path;
        // A manager that failed stays failed.
        EXPECT_EQ(failing->Open(Path()), E_FAIL);
        CComPtr<IRssFolderCollection> roots;
        // After a failed Open the manager must refuse calls that need the database, not answer
        // with an empty list.
        EXPECT_TRUE(FAILED(failing->get_RootFolders(&roots)));
        TakeErrorInfo();
    }
    EXPECT_EQ(folder_.ReadFile("DB/damaged.fvr"), "坏了的订阅数据库, not SQLite at all");
    // SQLite creates a missing file by default, so a mistyped path could otherwise leave an empty
    // database behind.
    EXPECT_FALSE(fs::exists(folder_.Path() / "missing.fvr"));
}

TEST_F(RssStoreTest, NamesAndAddressesAreUniqueWhereTheyMustBe)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> news = AddFolder(manager, "新闻");
    CComPtr<IRssFolder> science = AddFolder(manager, "科学");
    CComPtr<IRssFolder> ignored;
    EXPECT_EQ(manager->AddFolder("新闻", &ignored), kDuplicate);
    // A duplicate is an expected answer and leaves no error info, unlike a failure.
    EXPECT_FALSE(TakeErrorInfo());
    EXPECT_EQ(manager->AddFolder("", &ignored), E_INVALIDARG);
    EXPECT_EQ(manager->AddFolder("x", nullptr), E_POINTER);
    // Top-level folders have no parent object to compare with.
    EXPECT_EQ(science->put_Name("新闻"), S_OK);
    // Gives the folder its old name back, so that the two top-level names differ again.
    EXPECT_EQ(science->put_Name("科学"), S_OK);

    CComPtr<IRssFolder> a = AddFolder(news, "A");
    CComPtr<IRssFolder> b = AddFolder(news, "B");
    EXPECT_EQ(news->AddFolder("A", &ignored), kDuplicate);
    // Setting the name a folder already has is no duplicate: it must not be compared with itself.
    EXPECT_EQ(a->put_Name("A"), S_OK);
    EXPECT_EQ(a->put_Name("B"), kDuplicate);
    EXPECT_EQ(Name(a), "A");
    EXPECT_EQ(Name(b), "B");
    // Folder names need to be unique only among the children of one parent.
    EXPECT_EQ(science->AddFolder("A", &ignored), S_OK);

    CComPtr<IRssChannel> one = AddChannel(a, "One", "http://example.com/one.xml");
    CComPtr<IRssChannel> dup;
    // Same name, other address: refused because the name is taken in this folder.
    EXPECT_EQ(a->AppendChannel("One", "http://example.com/other.xml", &dup), kDuplicate);
    // Same address, other name and other folder: refused because addresses are unique across the
    // whole database.
    EXPECT_EQ(b->AppendChannel("New name", "http://example.com/one.xml", &dup), kDuplicate);
    EXPECT_FALSE(TakeErrorInfo());
    EXPECT_EQ(a->AppendChannel("", "http://example.com/x.xml", &dup), E_INVALIDARG);
    EXPECT_EQ(a->AppendChannel("x", "", &dup), E_INVALIDARG);

    // The name "One" is also in folder A, which does not matter as this channel goes into B.
    CComPtr<IRssChannel> two = AddChannel(b, "One", "http://example.com/two.xml");
    CComPtr<IRssChannel> three = AddChannel(a, "Three", "http://example.com/three.xml");
    EXPECT_EQ(three->put_Name("One"), kDuplicate);
    EXPECT_EQ(Name(three), "Three");
    // Setting an address checks nothing; adding one that exists does.
    EXPECT_EQ(three->put_RssUrl("http://example.com/two.xml"), S_OK);
    // The address is compared with the current ones, so the one just set on "Three" counts.
    EXPECT_EQ(a->AppendChannel("Four", "http://example.com/two.xml", &dup), kDuplicate);
    // A move does not compare names.
    EXPECT_EQ(two->put_Parent(a), S_OK);
    EXPECT_EQ(Name(two), "One");
    EXPECT_EQ(Name(one), "One");
}

TEST_F(RssStoreTest, QuotesAndPercentSignsTravelAsParameters)
{
    // The names hold what SQL text or a printf format would read as syntax: quotes, a semicolon,
    // "--", "%s" and "%n". The %25 in the address must also come back as it is, not decoded.
    const std::string folderName = "O'Brien's \"feeds\" 100% %d%s%n;--";
    const std::string channelName = "'); DROP TABLE Channel; -- %f";
    const std::string url = "http://example.com/?q='a'&p=100%25";
    {
        // This manager is released at the end of the block, so the names compared further down
        // come from the file and not from cached objects.
        CComPtr<CRssManager> manager = OpenManager();
        CComPtr<IRssFolder> folder = AddFolder(manager, folderName);
        CComPtr<IRssChannel> channel = AddChannel(folder, channelName, url);
        EXPECT_EQ(channel->put_Description("它说：\"100%\" 'ok'"), S_OK);
        CComPtr<IRssFolder> dup;
        EXPECT_EQ(manager->AddFolder(folderName, &dup), kDuplicate);
    }
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolderCollection> roots;
    ASSERT_EQ(manager->get_RootFolders(&roots), S_OK);
    CComPtr<IRssFolder> folder;
    ASSERT_EQ(roots->get_Item(0, &folder), S_OK);
    EXPECT_EQ(Name(folder), folderName);
    CComPtr<IRssChannelCollection> channels;
    ASSERT_EQ(folder->get_Channels(&channels), S_OK);
    CComPtr<IRssChannel> channel;
    ASSERT_EQ(channels->get_Item(0, &channel), S_OK);
    EXPECT_EQ(Name(channel), channelName);
    std::string text;
    channel->get_RssUrl(&text);
    EXPECT_EQ(text, url);
    channel->get_Description(&text);
    EXPECT_EQ(text, "它说：\"100%\" 'ok'");
}

TEST_F(RssStoreTest, EveryListHandsOutTheSameCachedObjects)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> top = AddFolder(manager, "Top");
    CComPtr<IRssFolder> child = AddFolder(top, "Child");
    CComPtr<IRssChannel> channel = AddChannel(child, "C", "http://example.com/c.xml");

    CComPtr<IRssFolderCollection> first;
    CComPtr<IRssFolderCollection> second;
    ASSERT_EQ(manager->get_RootFolders(&first), S_OK);
    ASSERT_EQ(manager->get_RootFolders(&second), S_OK);
    // The collections are separate objects, but the folders in them are the same ones.
    EXPECT_NE(first.Get(), second.Get());
    CComPtr<IRssFolder> a;
    CComPtr<IRssFolder> b;
    ASSERT_EQ(first->get_Item(0, &a), S_OK);
    ASSERT_EQ(second->get_Item(0, &b), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
    // The object returned when the folder was added is the cached one as well, not a copy made for
    // the caller.
    EXPECT_EQ(a.Get(), top.Get());

    CComPtr<IRssFolder> parent;
    ASSERT_EQ(channel->get_Parent(&parent), S_OK);
    EXPECT_EQ(parent.Get(), child.Get());
    CComPtr<IRssFolder> grand;
    ASSERT_EQ(parent->get_Parent(&grand), S_OK);
    EXPECT_EQ(grand.Get(), top.Get());
    CComPtr<IRssFolder> none;
    // For a top-level folder the answer is S_FALSE with no object. That is a success code, so
    // callers have to look at the pointer and not only for failure.
    EXPECT_EQ(top->get_Parent(&none), S_FALSE);
    EXPECT_FALSE(none);

    // A rename through one reference is seen through the others.
    ASSERT_EQ(b->put_Name("Renamed"), S_OK);
    EXPECT_EQ(Name(top), "Renamed");
    // A collection is a snapshot: a folder deleted later stays in it.
    ASSERT_EQ(child->Delete(), S_OK);
    // This collection is asked for after the deletion, so it no longer has the child.
    CComPtr<IRssFolderCollection> children;
    ASSERT_EQ(top->get_ChildFolders(&children), S_OK);
    std::int32_t count = -1;
    children->get_Count(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(RssStoreTest, CollectionsAnswerTheirBounds)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolderCollection> roots;
    ASSERT_EQ(manager->get_RootFolders(&roots), S_OK);
    CComPtr<IRssFolder> item;
    // In an empty collection even index 0 is out of range.
    EXPECT_EQ(roots->get_Item(0, &item), E_INVALIDARG);
    AddFolder(manager, "One");
    roots = nullptr;
    // The collection taken earlier still shows no folders, so a new one is needed to see the one
    // just added.
    ASSERT_EQ(manager->get_RootFolders(&roots), S_OK);
    std::int32_t count = 0;
    EXPECT_EQ(roots->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    // The count itself is one past the last index, here 1 where only 0 exists.
    EXPECT_EQ(roots->get_Item(count, &item), E_INVALIDARG);
    EXPECT_EQ(roots->get_Item(-1, &item), E_INVALIDARG);
    EXPECT_EQ(roots->get_Item(0, nullptr), E_POINTER);
    EXPECT_EQ(roots->get_Count(nullptr), E_POINTER);
}

TEST_F(RssStoreTest, DeletingAFolderTreeRemovesEverythingBelowInOneTransaction)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> keep = AddFolder(manager, "Keep");
    CComPtr<IRssChannel> kept = AddChannel(keep, "Kept", "http://example.com/kept.xml");
    CComPtr<IRssFolder> top = AddFolder(manager, "Top");
    CComPtr<IRssFolder> middle = AddFolder(top, "Middle");
    // The name is what the planted trigger looks for, so the deletion fails only at this deepest
    // folder.
    CComPtr<IRssFolder> deep = AddFolder(middle, "boom");
    CComPtr<IRssChannel> c1 = AddChannel(top, "C1", "http://example.com/1.xml");
    CComPtr<IRssChannel> c2 = AddChannel(middle, "C2", "http://example.com/2.xml");
    CComPtr<IRssChannel> c3 = AddChannel(deep, "C3", "http://example.com/3.xml");
    // Three items in each of four channels give the 12 counted below.
    for (IRssChannel* channel : {kept.Get(), c1.Get(), c2.Get(), c3.Get()})
        AddItems(manager, Id(channel), 3);

    // A failure planted at the deepest folder undoes the whole deletion.
    Sql(manager, "CREATE TRIGGER planted BEFORE DELETE ON Folder WHEN old.Name='boom' "
                 "BEGIN SELECT RAISE(ABORT,'planted failure'); END;");
    EXPECT_TRUE(FAILED(top->Delete()));
    EXPECT_NE(ErrorText().find("planted failure"), std::string::npos);
    // All four folders are still there: Keep, Top, Middle and boom. Rows removed before the
    // failure have to come back with the rollback.
    EXPECT_EQ(Count(manager, "Folder"), 4);
    EXPECT_EQ(Count(manager, "Channel"), 4);
    EXPECT_EQ(Count(manager, "Item"), 12);
    // The objects must be as intact as the rows: the folder still has its parent, and the parent
    // still lists the same child object.
    CComPtr<IRssFolder> parent;
    ASSERT_EQ(deep->get_Parent(&parent), S_OK);
    EXPECT_EQ(parent.Get(), middle.Get());
    CComPtr<IRssFolderCollection> children;
    ASSERT_EQ(top->get_ChildFolders(&children), S_OK);
    CComPtr<IRssFolder> again;
    ASSERT_EQ(children->get_Item(0, &again), S_OK);
    EXPECT_EQ(again.Get(), middle.Get());

    Sql(manager, "DROP TRIGGER planted");
    ASSERT_EQ(top->Delete(), S_OK);
    // What remains is the Keep tree alone: one folder, one channel and its three items.
    EXPECT_EQ(Count(manager, "Folder"), 1);
    EXPECT_EQ(Count(manager, "Channel"), 1);
    EXPECT_EQ(Count(manager, "Item"), 3);
    // A reference held by a client stays usable after the deletion and still tells the last known
    // name.
    EXPECT_EQ(Name(top), "Top");
    // Objects of the deleted tree hold no parent any more and take no
    // children: those would be rows nobody reaches.
    parent = nullptr;
    EXPECT_EQ(deep->get_Parent(&parent), S_FALSE);
    EXPECT_EQ(c2->get_Parent(&parent), S_FALSE);
    CComPtr<IRssFolder> orphan;
    // Refused before anything is written, as the unchanged folder count on the next line shows.
    EXPECT_EQ(middle->AddFolder("x", &orphan), E_UNEXPECTED);
    EXPECT_EQ(Count(manager, "Folder"), 1);
}

TEST_F(RssStoreTest, AFolderCannotMoveIntoItsOwnTree)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> a = AddFolder(manager, "A");
    CComPtr<IRssFolder> b = AddFolder(a, "B");
    CComPtr<IRssFolder> c = AddFolder(b, "C");
    CComPtr<IRssFolder> other = AddFolder(manager, "Other");
    // C is two levels below A, so the check has to follow the parents all the way up and not only
    // look at the direct children.
    EXPECT_EQ(a->put_Parent(c), E_INVALIDARG);
    EXPECT_EQ(a->put_Parent(b), E_INVALIDARG);
    EXPECT_EQ(a->put_Parent(a), E_INVALIDARG);
    // A null parent is refused and does not mean "move to the top level".
    EXPECT_EQ(a->put_Parent(nullptr), E_INVALIDARG);
    CComPtr<IRssFolder> parent;
    // After four refusals the folder is still at the top level.
    EXPECT_EQ(a->get_Parent(&parent), S_FALSE);

    CComPtr<CRssManager> foreign = MakeComObject<CRssManager>();
    ASSERT_EQ(foreign->Open(Path()), S_OK);
    CComPtr<IRssFolderCollection> roots;
    ASSERT_EQ(foreign->get_RootFolders(&roots), S_OK);
    CComPtr<IRssFolder> foreignFolder;
    ASSERT_EQ(roots->get_Item(0, &foreignFolder), S_OK);
    // The folder comes from another manager on the same file. Linking it would join the object
    // trees of two caches, so it is refused even though its row exists.
    EXPECT_EQ(c->put_Parent(foreignFolder), E_INVALIDARG);

    EXPECT_EQ(c->put_Parent(other), S_OK);
    // This move was refused at first. It is allowed now because C has left A's tree, which gives
    // Other > C > A > B.
    EXPECT_EQ(a->put_Parent(c), S_OK);
    ASSERT_EQ(a->get_Parent(&parent), S_OK);
    EXPECT_EQ(parent.Get(), c.Get());
    // All four folders now hang below Other, so one deletion empties the table.
    ASSERT_EQ(other->Delete(), S_OK);
    EXPECT_EQ(Count(manager, "Folder"), 0);
}

TEST_F(RssStoreTest, ChannelPropertiesAreWrittenAtOnceAndReadBack)
{
    // Kept outside the block so that the channel can be found again through a second manager.
    ULONG id = 0;
    {
        CComPtr<CRssManager> manager = OpenManager();
        CComPtr<IRssFolder> folder = AddFolder(manager, "F");
        CComPtr<IRssChannel> channel = AddChannel(folder, "C", "http://example.com/c.xml");
        id = Id(channel);
        // Starts at 99 so that the default of 0 is seen to come from the call.
        ULONG itemMax = 99;
        ASSERT_EQ(channel->get_ItemMax(&itemMax), S_OK);
        EXPECT_EQ(itemMax, 0u);
        EXPECT_EQ(channel->put_Order(3), S_OK);
        EXPECT_EQ(channel->put_IntervalTime(30), S_OK);
        EXPECT_EQ(channel->put_ItemMax(50), S_OK);
        EXPECT_EQ(channel->put_HtmlUrl("http://example.com/"), S_OK);
        EXPECT_EQ(channel->put_Description("描述"), S_OK);

        // Under a comma locale "%f" would write "45123,456789": the SQL
        // text must keep the C form.
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup makes the de_DE locale";
        // Checks that the comma locale is really in force. Without it the test would pass and
        // prove nothing.
        char probe[32];
        std::snprintf(probe, sizeof probe, "%f", 1.5);
        EXPECT_STREQ(probe, "1,500000");
        // The result is kept and checked only after the locale is reset, because a failing ASSERT
        // returns at once and would leave the comma locale on for the tests that follow.
        const HRESULT hr = channel->put_LastDownTime(45123.456789123);
        std::setlocale(LC_NUMERIC, "C");
        ASSERT_EQ(hr, S_OK) << ErrorText();
    }
    CComPtr<CRssManager> manager = OpenManager();
    CRssChannel* channel = nullptr;
    ASSERT_EQ(manager->GetChannel(id, &channel), S_OK);
    double last = 0;
    ULONG value = 0;
    std::int32_t order = 0;
    std::string text;
    channel->get_LastDownTime(&last);
    // The tolerance is a millionth of a day, about 0.09 seconds. A value kept with six decimals,
    // 45123.456789, is off by only 0.000000123 and passes, while one cut at the decimal mark would
    // not.
    EXPECT_LT(std::abs(last - 45123.456789123), 1e-6);
    channel->get_Order(&order);
    EXPECT_EQ(order, 3);
    channel->get_IntervalTime(&value);
    EXPECT_EQ(value, 30u);
    channel->get_ItemMax(&value);
    EXPECT_EQ(value, 50u);
    channel->get_HtmlUrl(&text);
    EXPECT_EQ(text, "http://example.com/");
    channel->get_Description(&text);
    EXPECT_EQ(text, "描述");
}

TEST_F(RssStoreTest, AFailingSetterLeavesTheObjectAsItWas)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> folder = AddFolder(manager, "F");
    CComPtr<IRssChannel> channel = AddChannel(folder, "C", "http://example.com/c.xml");
    // Both triggers abort every update, so each setter below fails in the database after its
    // arguments have been accepted.
    Sql(manager, "CREATE TRIGGER frozen BEFORE UPDATE ON Channel BEGIN SELECT RAISE(ABORT,'channel is frozen'); END;");
    Sql(manager, "CREATE TRIGGER frozenFolder BEFORE UPDATE ON Folder BEGIN SELECT RAISE(ABORT,'folder is frozen'); END;");

    EXPECT_TRUE(FAILED(channel->put_ItemMax(7)));
    // The data engine's own description, not the engine's generic text.
    EXPECT_NE(ErrorText().find("channel is frozen"), std::string::npos);
    EXPECT_TRUE(FAILED(channel->put_Name("New")));
    EXPECT_TRUE(FAILED(channel->put_RssUrl("http://example.com/new.xml")));
    EXPECT_TRUE(FAILED(channel->put_LastDownTime(45000.5)));
    EXPECT_TRUE(FAILED(folder->put_Name("G")));
    EXPECT_TRUE(FAILED(folder->put_Order(5)));
    // Drops the error info left by the failing setters, whose texts are not compared here.
    TakeErrorInfo();

    // Starts at 1, as do last and order below, so that the expected 0 must have been written by
    // the getter.
    ULONG itemMax = 1;
    channel->get_ItemMax(&itemMax);
    EXPECT_EQ(itemMax, 0u);
    EXPECT_EQ(Name(channel), "C");
    std::string url;
    channel->get_RssUrl(&url);
    EXPECT_EQ(url, "http://example.com/c.xml");
    double last = 1;
    channel->get_LastDownTime(&last);
    EXPECT_EQ(last, 0.0);
    EXPECT_EQ(Name(folder), "F");
    std::int32_t order = 1;
    folder->get_Order(&order);
    EXPECT_EQ(order, 0);
}

// The client reads the failing call's error info; the library's last error
// text is shared by every call and thread, so an earlier failure's text
// stands there while this one fails.
TEST_F(RssStoreTest, AFailingCallCarriesItsOwnTextNotAnEarlierOne)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> folder = AddFolder(manager, "F");
    CComPtr<IRssChannel> channel = AddChannel(folder, "C", "http://example.com/c.xml");
    CComPtr<IRssDownManager> down;
    ASSERT_EQ(manager->get_DownManager(&down), S_OK);
    // Produces a failure with a known text and takes its error info away. What can still be left
    // is the shared last error text, which the next failure must not report as its own.
    const auto failEarlier = [&] {
        EXPECT_EQ(folder->put_Parent(folder), E_INVALIDARG);
        EXPECT_EQ(ErrorText(), "不能把文件夹移到它自己或它的子文件夹下");
    };

    // The channels of a folder cannot be read: the data engine's own reason.
    failEarlier();
    // With the table renamed, reading the folder's channels fails inside the database.
    Sql(manager, "ALTER TABLE Channel RENAME TO ChannelGone;");
    EXPECT_TRUE(FAILED(down->AddFolder(folder)));
    // The earlier text has no "Channel" in it, so finding the word shows that the text belongs to
    // this call.
    EXPECT_NE(ErrorText().find("Channel"), std::string::npos);
    Sql(manager, "ALTER TABLE ChannelGone RENAME TO Channel;");

    // A folder row gone as soon as it is written: the row reader's own text.
    failEarlier();
    // The insert itself succeeds, but its row is gone before AddFolder reads it back, so the
    // failure arises in the reading step.
    Sql(manager, "CREATE TRIGGER vanish AFTER INSERT ON Folder BEGIN DELETE FROM Folder WHERE ROWID=NEW.ROWID; END;");
    CComPtr<IRssFolder> gone;
    EXPECT_EQ(manager->AddFolder("G", &gone), E_FAIL);
    EXPECT_EQ(ErrorText(), "记录集中没有内容");
    Sql(manager, "DROP TRIGGER vanish;");

    // A value read that finds no row keeps the one it has and is no failure:
    // it leaves nothing for a later failure to take as its own.
    Sql(manager, "DELETE FROM Channel;");
    // The row has just been deleted behind the cached object, which holds 0.0 as the value it
    // started with.
    double last = 1;
    EXPECT_EQ(channel->get_LastDownTime(&last), S_OK);
    EXPECT_EQ(last, 0.0);
    EXPECT_FALSE(TakeErrorInfo());
}

TEST_F(RssStoreTest, ItemsNewestFirstWithTheirValuesStateAndCounts)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> folder = AddFolder(manager, "F");
    CComPtr<IRssChannel> channel = AddChannel(folder, "C", "http://example.com/c.xml");
    CComPtr<IRssChannel> empty = AddChannel(folder, "Empty", "http://example.com/e.xml");
    AddItems(manager, Id(channel), 3);

    std::int32_t count = -1;
    ASSERT_EQ(empty->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(channel->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    // None of the items has a state set yet, so all three count as new.
    ASSERT_EQ(channel->get_NewCount(&count), S_OK);
    EXPECT_EQ(count, 3);

    CComPtr<IRssItemCollection> items;
    ASSERT_EQ(channel->get_Items(&items), S_OK);
    CComPtr<IRssItem> newest;
    // Index 0 is the item with the largest DownTime, the last one added.
    ASSERT_EQ(items->get_Item(0, &newest), S_OK);
    Variant value;
    ASSERT_EQ(newest->get_Value(emTitle, &value), S_OK);
    EXPECT_EQ(value.StringValue(), "item 3");
    ASSERT_EQ(newest->get_Value(emPubDate, &value), S_OK);
    EXPECT_EQ(value.Type(), VT_DATE);
    EXPECT_EQ(value.DoubleValue(), 44003.0);
    ASSERT_EQ(newest->get_Value(emDownTime, &value), S_OK);
    EXPECT_EQ(value.DoubleValue(), 45003.0);
    ASSERT_EQ(newest->get_Value(emCategory, &value), S_OK);
    // AddItems gives no category, and a column without a value comes back as Null, not as an empty
    // string.
    EXPECT_TRUE(value.IsNull());
    // emRIFieldCount is one past the last field and -1 lies before the first. Both ends must be
    // checked before the number is used as an index.
    EXPECT_EQ(newest->get_Value(emRIFieldCount, &value), E_INVALIDARG);
    EXPECT_EQ(newest->get_Value(static_cast<RI_Field>(-1), &value), E_INVALIDARG);
    EXPECT_EQ(newest->get_Value(emTitle, nullptr), E_POINTER);

    ASSERT_EQ(newest->get_Value(emITID, &value), S_OK);
    const ULONG itemId = static_cast<ULONG>(value.IntValue());
    CComPtr<IRssItem> again;
    // Fetches the same row as a second, independent object. Items are not shared the way folders
    // and channels are, so a change made through one is not seen in the other.
    ASSERT_EQ(manager->GetRssItem(itemId, &again), S_OK);
    ASSERT_EQ(again->put_State(emNoRead), S_OK);
    RI_STATE state{};
    ASSERT_EQ(again->get_State(&state), S_OK);
    EXPECT_EQ(state, emNoRead);
    ASSERT_EQ(newest->get_State(&state), S_OK);
    EXPECT_EQ(state, 0) << "an item read earlier keeps its values";
    ASSERT_EQ(channel->get_NewCount(&count), S_OK);
    // The count is taken from the rows, so it shows the change that the older object does not.
    EXPECT_EQ(count, 2);

    CComPtr<IRssItem> missing;
    // An unknown id is no failure: the answer is S_FALSE and the pointer stays empty.
    EXPECT_EQ(manager->GetRssItem(999999, &missing), S_FALSE);
    EXPECT_FALSE(missing);

    ASSERT_EQ(again->Delete(), S_OK);
    ASSERT_EQ(channel->get_ItemCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Two items were left in the channel, and deleting it takes them along.
    ASSERT_EQ(channel->Delete(), S_OK);
    EXPECT_EQ(Count(manager, "Item"), 0);
    CComPtr<IRssFolder> parent;
    EXPECT_EQ(channel->get_Parent(&parent), S_FALSE);
    EXPECT_EQ(Name(channel), "C");
}

TEST_F(RssStoreTest, CollectsTheChannelsOfAWholeTree)
{
    CComPtr<CRssManager> manager = OpenManager();
    CComPtr<IRssFolder> top = AddFolder(manager, "Top");
    AddChannel(top, "T", "http://example.com/t.xml");
    CComPtr<IRssFolder> child = AddFolder(top, "Child");
    AddChannel(child, "C", "http://example.com/c.xml");
    // The folder is created inline and referenced by nothing here afterwards, but its channel must
    // still be found when the tree is walked.
    AddChannel(AddFolder(child, "Grandchild"), "G", "http://example.com/g.xml");
    RssChannelList channels;
    ASSERT_EQ(AsRssFolder(top)->CollectChannels(channels), S_OK);
    std::vector<std::string> names;
    for (const auto& channel : channels)
        names.push_back(Name(channel));
    // The order is part of the expectation: a folder's own channels come before those of its
    // subfolders, level by level down to "G".
    EXPECT_EQ(names, (std::vector<std::string>{"T", "C", "G"}));
}

} // namespace
