/*
 * Checks how OPML subscription lists are read, edited and written through the IOPML and IOutline
 * interfaces. The helpers turn getters with out parameters into plain values, and Titles flattens
 * a tree into strings whose two-space indent shows the depth, so one comparison covers both names
 * and nesting. Corpus files exercise the reader, small files written by the tests exercise
 * refusals and odd values, and a fixture with its own copy of the feed database follows a folder
 * tree into outlines, out to a file and back. A failed load is judged by its result and by the
 * error text it leaves.
 */
#include "rss/OPML.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "rss/RssManager.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::BuildProgramFolder;
using Folivex::Test::CorpusFolder;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

CComPtr<IOPML> NewOpml() { return MakeComObject<COPML>(); }

// Hands the result back unchecked, because the tests of refused files expect a failure here.
HRESULT Load(IOPML* opml, const fs::path& path) { return opml->Load(Variant(path.string())); }

// Copies the collection into a vector so tests can index it. The checks are EXPECT and not ASSERT
// because ASSERT returns without a value, which does not compile in a function that returns one.
std::vector<CComPtr<IOutline>> Outlines(IOutlineCollection* collection)
{
    std::vector<CComPtr<IOutline>> result;
    std::int32_t count = 0;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    // Items count from zero: a collection of 3 is asked for 0, 1 and 2.
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IOutline> outline;
        EXPECT_EQ(collection->get_Item(i, &outline), S_OK);
        result.push_back(outline);
    }
    return result;
}

std::vector<CComPtr<IOutline>> Outlines(IOPML* opml)
{
    CComPtr<IOutlineCollection> collection;
    EXPECT_EQ(opml->get_Outlines(&collection), S_OK);
    return Outlines(collection);
}

// Titles calls this for each outline it meets, leaves included, so an outline without children has
// to answer S_OK with an empty collection. That empty vector is what ends the recursion.
std::vector<CComPtr<IOutline>> Outlines(IOutline* outline)
{
    CComPtr<IOutlineCollection> collection;
    EXPECT_EQ(outline->get_Outlines(&collection), S_OK);
    return Outlines(collection);
}

std::string Title(IOutline* outline)
{
    std::string title;
    EXPECT_EQ(outline->get_Title(&title), S_OK);
    return title;
}

// Every title, depth first, each nested one indented.
void Titles(IOutline* outline, const std::string& indent, std::vector<std::string>& titles)
{
    titles.push_back(indent + Title(outline));
    for (const auto& child : Outlines(outline))
        Titles(child, indent + "  ", titles);
}

std::vector<std::string> Titles(IOPML* opml)
{
    std::vector<std::string> titles;
    for (const auto& outline : Outlines(opml))
        Titles(outline, "", titles);
    return titles;
}

// Takes a pointer to a getter, so one helper serves the string properties of IOutline, as in
// Attribute(outline, &IOutline::get_XmlUrl).
std::string Attribute(IOutline* outline, HRESULT (IOutline::*getter)(std::string*))
{
    std::string value;
    EXPECT_EQ((outline->*getter)(&value), S_OK);
    return value;
}

// Gives an empty string when no error info is set. Call it directly after the call it explains,
// before another one can set its own reason.
std::string ErrorText()
{
    auto info = TakeErrorInfo();
    return info ? info->description : std::string();
}

TEST(OpmlCorpus, SubscriptionListsReadWithTheirOutlinesAndTitles)
{
    const fs::path opml = CorpusFolder() / "opml";
    CComPtr<IOPML> subs = NewOpml();
    ASSERT_EQ(Load(subs, opml / "rsparser_Subs.opml"), S_OK) << ErrorText();
    std::string title;
    subs->get_Title(&title);
    EXPECT_EQ(title, "Subs");
    const auto top = Outlines(subs);
    ASSERT_EQ(top.size(), 73u);
    EXPECT_EQ(Title(top.front()), "Daring Fireball");
    EXPECT_EQ(Attribute(top.front(), &IOutline::get_XmlUrl), "http://daringfireball.net/feeds/main");
    EXPECT_EQ(Title(top[4]), "chat & code");
    EXPECT_EQ(Title(top.back()), "Writers");
    const std::vector<std::string> titles = Titles(subs);
    // Counts the outlines at every depth. With 73 at the top, 138 of the 211 are nested, so a
    // reader that lost the children would fail here.
    EXPECT_EQ(titles.size(), 211u);

    // The same list without `title` attributes names its outlines by `text`.
    CComPtr<IOPML> noTitles = NewOpml();
    ASSERT_EQ(Load(noTitles, opml / "rsparser_SubsNoTitleAttributes.opml"), S_OK) << ErrorText();
    EXPECT_EQ(Titles(noTitles), titles);

    CComPtr<IOPML> example = NewOpml();
    ASSERT_EQ(Load(example, opml / "newsboat_example.opml"), S_OK);
    // The leading spaces are the expected nesting: "    Notes by Mike" has four, so it is a child
    // of "  friends", which is itself a child of "should be ignored". "eloquent" has none and is
    // back at the top.
    EXPECT_EQ(Titles(example), (std::vector<std::string>{
                                   "example.com website", "Distrowatch mirror", "example.com website (Atom feed)",
                                   "example.com website (RSS 0.9 feed)", "should be ignored", "  John's musings",
                                   "  friends", "    Notes by Mike", "eloquent", "  Fred on everything"}));

    CComPtr<IOPML> noBody = NewOpml();
    ASSERT_EQ(Load(noBody, opml / "newsboat_body-element-missing.opml"), S_OK);
    // A document without a body loads as an empty list. A document without the opml element is
    // refused, as the next test shows.
    EXPECT_TRUE(Outlines(noBody).empty());

    // Every file of the corpus: outlines or a reason.
    for (const auto& entry : fs::directory_iterator(opml)) {
        if (entry.path().extension() != ".opml")
            continue;
        // A fresh object for each file, so outlines left from the file before cannot pass for this
        // one's.
        CComPtr<IOPML> any = NewOpml();
        const HRESULT hr = Load(any, entry.path());
        const std::string reason = ErrorText();
        if (FAILED(hr))
            EXPECT_FALSE(reason.empty()) << entry.path();
        else
            Titles(any);
    }
}

TEST(Opml, FilesThatAreNoOpmlFailWithAReasonAndChangeNothing)
{
    TempProgramFolder folder;
    CComPtr<IOPML> opml = NewOpml();
    // One object serves every row, and this title is the mark that a refused file left it
    // untouched. The external entity row stands last because its load may succeed and replace the
    // title.
    ASSERT_EQ(opml->put_Title("kept"), S_OK);
    const struct {
        const char* label;
        fs::path path;
        // A piece of the reason the load must give. Null means that both outcomes are accepted, a
        // refusal or a load, and the row is judged by the titles instead.
        const char* reasonPart;
    } cases[] = {
        {"missing", folder.Path() / "missing.opml", "无法打开"},
        {"not opml", CorpusFolder() / "opml" / "newsboat_opml-element-missing.opml", "opml"},
        {"malformed", folder.WriteFile("bad.opml", "<opml><body><outline title=\"x\"></body>"), "XML"},
        {"empty", folder.WriteFile("empty.opml", ""), "XML"},
        {"external entity",
         folder.WriteFile("xxe.opml", "<!DOCTYPE opml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                      "<opml><body><outline title=\"&x;\"/></body></opml>"),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const HRESULT hr = Load(opml, c.path);
        const std::string reason = ErrorText();
        if (c.reasonPart) {
            // The kinds of refusal share one result code, so the text is what tells a missing file
            // from broken XML.
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
            std::string title;
            opml->get_Title(&title);
            EXPECT_EQ(title, "kept");
        } else if (SUCCEEDED(hr)) {
            // "root:" is how a Unix password file usually starts. If the entity had been expanded
            // from the file, the outline's title would contain it.
            for (const auto& outline : Outlines(opml))
                EXPECT_EQ(Title(outline).find("root:"), std::string::npos);
        }
    }
    // Load takes a path as a string; a number in the variant is refused as a bad argument and not
    // as a bad file.
    EXPECT_EQ(opml->Load(Variant(std::int32_t{3})), E_INVALIDARG);
}

TEST(Opml, AppendAndOutlineProperties)
{
    CComPtr<IOPML> opml = NewOpml();
    // Starts as "x" so that the check for "" proves the getter wrote to it.
    std::string text = "x";
    ASSERT_EQ(opml->get_Title(&text), S_OK);
    EXPECT_EQ(text, "");

    // An empty variant is a valid argument and makes an outline without a title, which shows up as
    // "" in the list of titles below.
    CComPtr<IOutline> bare;
    ASSERT_EQ(opml->Append(Variant(), &bare), S_OK);
    CComPtr<IOutline> titled;
    ASSERT_EQ(opml->Append(Variant("标题"), &titled), S_OK);
    CComPtr<IOutline> refused;
    EXPECT_EQ(opml->Append(Variant(std::int32_t{1}), &refused), E_INVALIDARG);
    // An object is accepted only if it can be exported, as the folder and the channel are in the
    // export test. The OPML document itself is refused.
    EXPECT_EQ(opml->Append(Variant(CComPtr<IUnknown>(opml.Get())), &refused), E_INVALIDARG);
    EXPECT_EQ(opml->Append(Variant(), nullptr), E_POINTER);

    ASSERT_EQ(titled->put_IntervalTime(30), S_OK);
    ASSERT_EQ(titled->put_XmlUrl("http://example.com/?a=1&b=2"), S_OK);
    ULONG value = 0;
    titled->get_IntervalTime(&value);
    EXPECT_EQ(value, 30u);

    // Named as OPML 2.0 requires, and as older readers look for it.
    ASSERT_EQ(titled->get_Text(&text), S_OK);
    EXPECT_EQ(text, "标题");

    CComPtr<IOutline> child;
    ASSERT_EQ(titled->Append(Variant("child"), &child), S_OK);
    CComPtr<IOutline> parent;
    ASSERT_EQ(child->get_Parent(&parent), S_OK);
    // Compares the pointers themselves: get_Parent has to return the same object, not another one
    // with equal properties.
    EXPECT_EQ(parent.Get(), titled.Get());
    // Under itself or its own child an outline would circle for ever.
    EXPECT_EQ(titled->put_Parent(child), E_INVALIDARG);
    EXPECT_EQ(titled->put_Parent(titled), E_INVALIDARG);
    // A null parent moves the outline to the top level of its document, after those already there.
    // That is why "child" then comes last and without indent.
    ASSERT_EQ(child->put_Parent(nullptr), S_OK);
    EXPECT_EQ(Titles(opml), (std::vector<std::string>{"", "标题", "child"}));

    ASSERT_EQ(bare->Delete(), S_OK);
    EXPECT_EQ(Titles(opml), (std::vector<std::string>{"标题", "child"}));
    // Deleting takes the outline out of the tree but does not empty it. The pointer held here
    // keeps its title, and put_Parent can hang it back in.
    ASSERT_EQ(child->Delete(), S_OK);
    EXPECT_EQ(Title(child), "child");
    ASSERT_EQ(child->put_Parent(titled), S_OK);
    EXPECT_EQ(Titles(opml), (std::vector<std::string>{"标题", "  child"}));

    TempProgramFolder folder;
    const fs::path letters = folder.WriteFile("letters.opml", "<opml><body><outline title=\"t\" intervalTime=\"abc\" "
                                                              "itemMax=\"12x\"/></body></opml>");
    // Loading replaces what the document held: "标题" and its child are gone and one outline is
    // left. Its numbers are read up to the first character that is no digit, so "abc" gives 0 and
    // "12x" gives 12, and neither makes the load fail.
    ASSERT_EQ(Load(opml, letters), S_OK);
    const auto outlines = Outlines(opml);
    ASSERT_EQ(outlines.size(), 1u);
    outlines[0]->get_IntervalTime(&value);
    EXPECT_EQ(value, 0u);
    outlines[0]->get_ItemMax(&value);
    EXPECT_EQ(value, 12u);
}

TEST(Opml, CreatedIsWrittenInGmtAndReadInLocalTime)
{
    const ScopedEnv tz("TZ", "Asia/Shanghai");
    // The C library picks up a changed TZ with this call. The expected times below are eight hours
    // apart because of it.
    tzset();
    TempProgramFolder folder;
    CComPtr<IOPML> opml = NewOpml();
    Variant created;
    // No date is a success with another code: S_FALSE and an empty variant. A caller that tests
    // only for failure has to look at the variant too.
    EXPECT_EQ(opml->get_Created(&created), S_FALSE);
    EXPECT_TRUE(created.IsEmpty());
    EXPECT_EQ(opml->get_Created(nullptr), E_INVALIDARG);
    // A plain number is refused although a date variant also carries a double; the type has to say
    // that it is a date.
    EXPECT_EQ(opml->put_Created(Variant(45000.0)), E_INVALIDARG);

    const double local = SystemTimeToOleDate(SystemTime{2013, 7, 4, 15, 27, 39}).value();
    ASSERT_EQ(opml->put_Created(Variant::Date(local)), S_OK);
    ASSERT_EQ(opml->put_Title("导出"), S_OK);
    ASSERT_EQ(opml->get_Created(&created), S_OK);
    EXPECT_EQ(created.Type(), VT_DATE);
    EXPECT_EQ(FormatOleDate(created.DoubleValue()).value_or("?"), "2013-07-04 15:27:39");
    const fs::path path = folder.Path() / "out.opml";
    ASSERT_EQ(opml->Save(Variant(path.string())), S_OK);
    // The file holds GMT: 15:27:39 in Shanghai less eight hours is 07:27:39, still on the 4th.
    EXPECT_NE(folder.ReadFile("out.opml").find("<dateCreated>Thu, 04 Jul 2013 07:27:39 GMT</dateCreated>"),
              std::string::npos);

    // A date without a time or zone is taken as local midnight and not shifted, while the GMT form
    // moves by eight hours. A text that is no date does not fail the load; it leaves the document
    // without a date, even though the row before it had set one on the same object.
    const struct {
        const char* text;
        HRESULT hr;
        const char* local;
    } cases[] = {
        {"2013-07-04", S_OK, "2013-07-04 00:00:00"},
        {"Thu, 04 Jul 2013 07:27:39 GMT", S_OK, "2013-07-04 15:27:39"},
        {"someday", S_FALSE, nullptr},
    };
    for (const auto& c : cases) {
        const fs::path file = folder.WriteFile("created.opml", std::string("<opml><head><dateCreated>") + c.text +
                                                                   "</dateCreated></head></opml>");
        ASSERT_EQ(Load(opml, file), S_OK);
        Variant value;
        EXPECT_EQ(opml->get_Created(&value), c.hr) << c.text;
        if (c.local) {
            EXPECT_EQ(FormatOleDate(value.DoubleValue()).value_or("?"), c.local) << c.text;
        } else {
            EXPECT_TRUE(value.IsEmpty());
        }
    }
    tzset();
}

// Gives each test its own copy of the empty feed database, so what a test stores stays out of the
// build folder and out of the other tests.
class OpmlExportTest : public ::testing::Test {
protected:
    OpmlExportTest()
    {
        fs::create_directories(folder_.Path() / "DB");
        fs::copy_file(BuildProgramFolder() / "NewRssTab.fvr", folder_.Path() / "DB" / "RssTab.fvr");
        manager_ = MakeComObject<CRssManager>();
        EXPECT_EQ(manager_->Open((folder_.Path() / "DB" / "RssTab.fvr").string()), S_OK);
    }

    // Declared before the manager on purpose: members are destroyed in reverse order, so the
    // manager goes before the folder its database lies in.
    TempProgramFolder folder_;
    CComPtr<CRssManager> manager_;
};

TEST_F(OpmlExportTest, AFolderTreeIsExportedLoadedAndComparedAndSavedWithOneDeclaration)
{
    CComPtr<IRssFolder> top;
    ASSERT_EQ(manager_->AddFolder("Top & \"More\"", &top), S_OK);
    CComPtr<IRssFolder> sub1;
    CComPtr<IRssFolder> sub2;
    ASSERT_EQ(top->AddFolder("Sub1", &sub1), S_OK);
    ASSERT_EQ(top->AddFolder("Sub2", &sub2), S_OK);
    ASSERT_EQ(sub2->put_Order(2), S_OK);
    ASSERT_EQ(sub1->put_Order(1), S_OK);
    CComPtr<IRssChannel> a;
    ASSERT_EQ(sub1->AppendChannel("Channel A", "http://example.com/a.xml", &a), S_OK);
    ASSERT_EQ(a->put_HtmlUrl("http://example.com/a"), S_OK);
    ASSERT_EQ(a->put_Description("频道 A"), S_OK);
    ASSERT_EQ(a->put_IntervalTime(60), S_OK);
    ASSERT_EQ(a->put_ItemMax(200), S_OK);
    CComPtr<IRssChannel> b;
    // Hangs directly under the top folder, beside Sub1 and Sub2. In the export it comes after
    // both, since subfolders are written before a folder's own channels.
    ASSERT_EQ(top->AppendChannel("Channel B", "http://example.com/b.xml?x=1&y=2", &b), S_OK);

    CComPtr<IOPML> opml = NewOpml();
    ASSERT_EQ(opml->put_Created(Variant::Date(45000.5)), S_OK);
    ASSERT_EQ(opml->put_Title("订阅"), S_OK);
    CComPtr<IOutline> exported;
    // One Append with a folder in the variant copies the whole tree below it, subfolders and
    // channels included.
    ASSERT_EQ(opml->Append(Variant(CComPtr<IUnknown>(top.Get())), &exported), S_OK);
    EXPECT_EQ(Title(exported), "Top & \"More\"");
    const fs::path path = folder_.Path() / "export.opml";
    ASSERT_EQ(opml->Save(Variant(path.string())), S_OK);
    // The second save goes over the first. The checks below then show that the file still has one
    // XML declaration and not two.
    ASSERT_EQ(opml->Save(Variant(path.string())), S_OK);

    const std::string saved = folder_.ReadFile("export.opml");
    // A search from the back limited to position 0 can match only at the start, so this asks
    // whether the file begins with the declaration. The next search starts at 1 to look for a
    // second one.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << saved;
    EXPECT_EQ(saved.find("<?xml", 1), std::string::npos);
    EXPECT_NE(saved.find("<opml version=\"2.0\"><head><dateCreated>"), std::string::npos) << saved;
    EXPECT_LT(saved.find("<dateCreated>"), saved.find("<title>"));
    // Matches the text exactly, so a change in the order of the attributes fails here even where a
    // reader would not mind.
    EXPECT_NE(saved.find("<outline title=\"Channel A\" text=\"Channel A\" type=\"rss\" htmlUrl=\"http://example.com/a\" "
                         "xmlUrl=\"http://example.com/a.xml\" description=\"频道 A\" intervalTime=\"60\" "
                         "itemMax=\"200\"/>"),
              std::string::npos)
        << saved;

    CComPtr<IOPML> loaded = NewOpml();
    ASSERT_EQ(Load(loaded, path), S_OK) << ErrorText();
    EXPECT_EQ(Titles(loaded), (std::vector<std::string>{"Top & \"More\"", "  Sub1", "    Channel A", "  Sub2",
                                                        "  Channel B"}));
    const auto top2 = Outlines(loaded);
    // The children of the top folder in file order: 0 is Sub1, 1 is Sub2 and 2 is Channel B.
    const auto level2 = Outlines(top2[0]);
    const auto channelA = Outlines(level2[0])[0];
    EXPECT_EQ(Attribute(channelA, &IOutline::get_XmlUrl), "http://example.com/a.xml");
    EXPECT_EQ(Attribute(channelA, &IOutline::get_HtmlUrl), "http://example.com/a");
    EXPECT_EQ(Attribute(channelA, &IOutline::get_Description), "频道 A");
    EXPECT_EQ(Attribute(channelA, &IOutline::get_Type), "rss");
    EXPECT_EQ(Attribute(channelA, &IOutline::get_Text), "Channel A");
    ULONG value = 0;
    channelA->get_IntervalTime(&value);
    EXPECT_EQ(value, 60u);
    channelA->get_ItemMax(&value);
    EXPECT_EQ(value, 200u);
    // The ampersand has to be escaped in the file and come back as one character, or the feed's
    // address would change on its way through an export.
    EXPECT_EQ(Attribute(level2[2], &IOutline::get_XmlUrl), "http://example.com/b.xml?x=1&y=2");
    std::string title;
    loaded->get_Title(&title);
    EXPECT_EQ(title, "订阅");

    // A channel alone, under an outline.
    CComPtr<IOutline> under;
    ASSERT_EQ(top2[0]->Append(Variant(CComPtr<IUnknown>(b.Get())), &under), S_OK);
    EXPECT_EQ(Title(under), "Channel B");
    CComPtr<IOutline> parent;
    ASSERT_EQ(under->get_Parent(&parent), S_OK);
    EXPECT_EQ(parent.Get(), top2[0].Get());
}

} // namespace
