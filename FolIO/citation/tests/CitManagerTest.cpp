#include "FolIO/citation/CitManager.h"

#include "FolIO/Templates.h"
#include "FolIO/citation/CitationStyle.h"
#include "FolIO/citation/ICitFormatDialogs.h"
#include "FolIO/export/tests/StoredRecords.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace FolIO;
using Folivex::Test::SourceFolder;

constexpr GUID kGbt = GuidLiteral("{C6F29C4F-2135-4EFF-A8FF-82896E682C73}");
constexpr GUID kVancouver = GuidLiteral("{42A77700-8C0D-4793-BBA5-94AF3E92A003}");
constexpr const char* kJournalGuidText = "{041D4F77-279E-4405-0002-4388361B9CFF}";

// What the windows would do: the test decides per call.
struct DialogScript {
    std::function<HRESULT(ICitFormats*, std::int32_t*)> choose;
    std::function<HRESULT(ICitFormats*, bool, std::vector<bool>*)> manage;
};

DialogScript& Script()
{
    static DialogScript script;
    return script;
}

class ScriptedDialogs final : public CComObjectRoot<ICitFormatDialogs> {
public:
    HRESULT ChooseFormat(ICitFormats* formats, std::int32_t* chosen) override { return Script().choose(formats, chosen); }
    HRESULT ShowManager(ICitFormats* formats, bool editable, std::vector<bool>* listed) override
    {
        return Script().manage(formats, editable, listed);
    }
};

class CitManagerTest : public Test::UserTableFixture {
protected:
    void SetUp() override
    {
        UserTableFixture::SetUp();
        std::filesystem::copy(SourceFolder() / "data/program/CitFormats", home.Path() / "CitFormats");
        templates = MakeComObject<Templates>();
        ASSERT_EQ(templates->Load(Variant((SourceFolder() / "data/program/Template.xml").string())), S_OK);
        ASSERT_EQ(manager->LoadFormats(home.Path().string(), templates.Get()), S_OK);
    }

    void TearDown() override { CClassRegistry::Instance().RevokeClassObject(CLSID_CitFormatDialogs); }

    static void UseScriptedDialogs()
    {
        CClassRegistry::Instance().RegisterCreatableClass<ScriptedDialogs>(CLSID_CitFormatDialogs);
    }

    std::vector<std::string> Names(ICitFormats* formats) const
    {
        std::vector<std::string> names;
        std::int32_t count = 0;
        EXPECT_EQ(formats->get_Count(&count), S_OK);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<ICitFormat> item;
            EXPECT_EQ(formats->get_Item(i, &item), S_OK);
            std::string name;
            item->GetName(&name);
            names.push_back(name);
        }
        return names;
    }

    CComPtr<ILIRecord> StoredJournal(const std::string& authors, const std::string& title)
    {
        ImportRecord record;
        record.type = kJournalGuidText;
        record.Set("Author", authors);
        record.Set("Title", title);
        record.Set("Magazine", "The Lancet");
        record.Set("MagazineAB", "Lancet");
        record.Set("PubYear", "2015");
        record.Set("Vol", "385");
        record.Set("Issue", "9968");
        record.Set("PageNum", "1234-1240");
        return Record(FolIO::Test::StoreRecord(Folder(1), record, home.Path() / "scratch"));
    }

    CComPtr<Templates> templates;
    CComPtr<CitManager> manager = MakeComObject<CitManager>();
};

TEST_F(CitManagerTest, FormatsAreListedBuiltInFirstAndFoundByIdAndName)
{
    CComPtr<ICitFormats> formats;
    ASSERT_EQ(manager->GetFormats(&formats), S_OK);
    EXPECT_EQ(Names(formats.Get()), (std::vector<std::string>{"简洁输出格式", "详细输出格式", "RIS格式",
                                                              "GB/T 7714-2015（顺序编码制）", "Vancouver"}));

    CComPtr<ICitFormat> format;
    ASSERT_EQ(manager->GetFormatByName("Vancouver", &format), S_OK);
    GUID id;
    format->GetGuid(&id);
    EXPECT_EQ(id, kVancouver);
    VARIANT_BOOL listed = VARIANT_FALSE;
    format->IsListed(&listed);
    EXPECT_EQ(listed, VARIANT_TRUE);

    format = nullptr;
    ASSERT_EQ(manager->GetFormatById(kRisFormatId, &format), S_OK);
    std::string name;
    format->GetName(&name);
    EXPECT_EQ(name, "RIS格式");

    format = nullptr;
    EXPECT_EQ(manager->GetFormatByName("vancouver", &format), S_FALSE) << "names compare exactly";
    EXPECT_FALSE(format);
    EXPECT_EQ(manager->GetFormatById(GUID_NULL, &format), S_FALSE);
    EXPECT_FALSE(format);
}

TEST_F(CitManagerTest, BadDefinitionFilesAreLeftOutAndAnEmptyFolderIsNoList)
{
    home.WriteFile("CitFormats/broken.xml", "<CITFORMAT");
    home.WriteFile("CitFormats/twin.xml", R"(<CITFORMAT ID="{42A77700-8C0D-4793-BBA5-94AF3E92A003}" NAME="Twin" KIND="RIS"/>)");
    auto reloaded = MakeComObject<CitManager>();
    ASSERT_EQ(reloaded->LoadFormats(home.Path().string(), templates.Get()), S_OK);
    CComPtr<ICitFormats> formats;
    ASSERT_EQ(reloaded->GetFormats(&formats), S_OK);
    EXPECT_EQ(Names(formats.Get()).size(), 5u);
    CComPtr<ICitFormat> twin;
    EXPECT_EQ(reloaded->GetFormatByName("Twin", &twin), S_FALSE) << "a second format with a known id";

    std::filesystem::create_directories(home.Path() / "empty" / "CitFormats");
    EXPECT_EQ(MakeComObject<CitManager>()->LoadFormats((home.Path() / "empty").string(), templates.Get()), S_FALSE);
    EXPECT_EQ(MakeComObject<CitManager>()->LoadFormats((home.Path() / "missing").string(), nullptr), S_FALSE);
}

TEST_F(CitManagerTest, StoredRecordsAreFormatted)
{
    const CComPtr<ILIRecord> record = StoredJournal("Smith, John A.;Lee, Kim;Wong, Ann B;Brown, Peter",
                                                    "Aspirin in stroke prevention");
    Variant text;
    ASSERT_EQ(manager->FormatRecord(record.Get(), kGbt, kCitText, &text), S_OK);
    EXPECT_EQ(text.StringValue(),
              "SMITH J A, LEE K, WONG A B, et al. Aspirin in stroke prevention[J]. The Lancet, 2015, 385(9968): "
              "1234-1240.");

    ASSERT_EQ(manager->FormatRecord(record.Get(), kVancouver, 7, &text), S_OK);
    EXPECT_NE(text.StringValue().find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(text.StringValue().find(">Smith JA, Lee K, Wong AB, Brown P</span>. "), std::string::npos);

    EXPECT_EQ(manager->FormatRecord(record.Get(), GUID_NULL, 7, &text), S_FALSE);
    EXPECT_TRUE(text.IsEmpty()) << "an unknown format gives no text";
    EXPECT_EQ(manager->FormatRecord(nullptr, kGbt, 7, &text), E_POINTER);
}

TEST_F(CitManagerTest, AStoredWebPageShowsItsAddress)
{
    ImportRecord page;
    page.type = "{041D4F77-279E-4406-0000-4388361B9CFF}";
    page.Set("Author", "萧钰");
    page.Set("Title", "出版业信息化迈入快车道");
    page.Set("PubYear", "2001");
    page.Set("PubDate", "2001/12/19");
    page.Set("AccessTime", "2002/04/15");
    ImportAttachment link;
    link.title = "creader";
    link.link = "http://www.creader.com/news/20011219/200112190019.html";
    page.attachments.push_back(link);
    const CComPtr<ILIRecord> record = Record(FolIO::Test::StoreRecord(Folder(1), page, home.Path() / "scratch"));
    Variant text;
    ASSERT_EQ(manager->FormatRecord(record.Get(), kGbt, kCitText, &text), S_OK);
    EXPECT_EQ(text.StringValue(), "萧钰. 出版业信息化迈入快车道[EB/OL]. (2001-12-19)[2002-04-15]. "
                                  "http://www.creader.com/news/20011219/200112190019.html.");
}

TEST_F(CitManagerTest, CollectionsAreNumbered)
{
    StoredJournal("Smith, John A.", "First");
    StoredJournal("张三", "第二篇");
    CComPtr<ILIRecordCollection> records;
    ASSERT_EQ(Folder(1)->GetRecords("", 1, &records), S_OK);
    Variant text;
    ASSERT_EQ(manager->FormatRecords(records.Get(), kVancouver, kCitText, &text), S_OK);
    EXPECT_EQ(text.StringValue(), "1. Smith JA. First. Lancet. 2015;385(9968):1234-40.\r\n"
                                  "2. 张三. 第二篇. Lancet. 2015;385(9968):1234-40.");
}

TEST_F(CitManagerTest, ChooserOffersTheScopesFormatsAndGivesTheChosenId)
{
    GUID chosen = kGbt;
    EXPECT_EQ(manager->ChooseFormat(kChooseAnyFormat, &chosen), REGDB_E_CLASSNOTREG) << "no window library";
    EXPECT_EQ(chosen, GUID_NULL);

    UseScriptedDialogs();
    std::vector<std::string> offered;
    Script().choose = [&](ICitFormats* formats, std::int32_t* index) {
        offered = Names(formats);
        *index = 1;
        return S_OK;
    };
    ASSERT_EQ(manager->ChooseFormat(kChooseListedFormat, &chosen), S_OK);
    EXPECT_EQ(offered, (std::vector<std::string>{"GB/T 7714-2015（顺序编码制）", "Vancouver"}));
    EXPECT_EQ(chosen, kVancouver);

    ASSERT_EQ(manager->ChooseFormat(kChooseAnyFormat, &chosen), S_OK);
    EXPECT_EQ(offered.size(), 5u);
    EXPECT_EQ(chosen, kDetailedFormatId);

    Script().choose = [](ICitFormats*, std::int32_t*) { return S_FALSE; };
    EXPECT_EQ(manager->ChooseFormat(kChooseAnyFormat, &chosen), S_FALSE);
    EXPECT_EQ(chosen, GUID_NULL);
    EXPECT_EQ(manager->ChooseFormat(3, &chosen), E_INVALIDARG);
}

TEST_F(CitManagerTest, ManagerKeepsChangedListedMarksInTheFiles)
{
    UseScriptedDialogs();
    bool editable = false;
    Script().manage = [&](ICitFormats*, bool canEdit, std::vector<bool>* listed) {
        editable = canEdit;
        listed->at(4) = false; // Vancouver
        listed->at(0) = true;  // concise
        return S_OK;
    };
    ASSERT_EQ(manager->ShowManager(kManagerEdit), S_OK);
    EXPECT_TRUE(editable);
    EXPECT_FALSE(LoadCitationStyle(home.Path() / "CitFormats/Vancouver.xml").listed);
    EXPECT_TRUE(LoadCitationStyle(home.Path() / "CitFormats/Concise.xml").listed);
    CComPtr<ICitFormat> vancouver;
    manager->GetFormatById(kVancouver, &vancouver);
    VARIANT_BOOL listed = VARIANT_TRUE;
    vancouver->IsListed(&listed);
    EXPECT_EQ(listed, VARIANT_FALSE);

    Script().manage = [&](ICitFormats*, bool canEdit, std::vector<bool>* marks) {
        editable = canEdit;
        marks->assign(marks->size(), true);
        return S_OK;
    };
    EXPECT_EQ(manager->ShowManager(kManagerView), S_FALSE);
    EXPECT_FALSE(editable);
    EXPECT_FALSE(LoadCitationStyle(home.Path() / "CitFormats/Vancouver.xml").listed) << "a view changes nothing";
}

TEST_F(CitManagerTest, AMarkThatCannotBeSavedIsNotTaken)
{
    UseScriptedDialogs();
    Script().manage = [](ICitFormats*, bool, std::vector<bool>* listed) {
        listed->at(3) = false; // GB/T
        return S_OK;
    };
    std::filesystem::remove(home.Path() / "CitFormats/GBT7714-2015.xml");
    std::filesystem::create_directory(home.Path() / "CitFormats/GBT7714-2015.xml");
    EXPECT_TRUE(FAILED(manager->ShowManager(kManagerEdit)));
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("GBT7714-2015.xml"), std::string::npos) << info->description;
    CComPtr<ICitFormat> gbt;
    manager->GetFormatById(kGbt, &gbt);
    VARIANT_BOOL listed = VARIANT_FALSE;
    gbt->IsListed(&listed);
    EXPECT_EQ(listed, VARIANT_TRUE);
}

// An installed program folder is never written: a changed mark goes to the
// user's copy of that format's file, which is read in place of the shipped
// one from then on.
TEST_F(CitManagerTest, InstalledAChangedMarkIsKeptInTheUsersCopy)
{
    UseScriptedDialogs();
    Folivex::Test::ScopedEnv inPlace("FOLIVEX_HOME", nullptr);
    Folivex::Test::ScopedEnv config("XDG_CONFIG_HOME", (home.Path() / "config").c_str());
    const auto shipped = home.Path() / "CitFormats/Vancouver.xml";
    const auto userCopy = home.Path() / "config/folivex/CitFormats/Vancouver.xml";
    const std::string shippedBytes = Folivex::Test::ReadBytes(shipped);
    const auto load = [&] {
        CComPtr<CitManager> installed = MakeComObject<CitManager>();
        EXPECT_EQ(installed->LoadFormats(home.Path().string(), templates.Get()), S_OK);
        return installed;
    };
    const auto vancouverListed = [](CitManager* from) {
        CComPtr<ICitFormat> vancouver;
        EXPECT_EQ(from->GetFormatById(kVancouver, &vancouver), S_OK);
        VARIANT_BOOL listed = VARIANT_FALSE;
        if (vancouver)
            vancouver->IsListed(&listed);
        return listed == VARIANT_TRUE;
    };

    CComPtr<CitManager> installed = load();
    ASSERT_TRUE(vancouverListed(installed.Get())) << "the shipped file is read while the user has no copy";
    CComPtr<ICitFormats> all;
    ASSERT_EQ(installed->GetFormats(&all), S_OK);
    const std::vector<std::string> names = Names(all.Get());

    Script().manage = [](ICitFormats*, bool, std::vector<bool>* listed) {
        listed->at(4) = false; // Vancouver
        return S_OK;
    };
    ASSERT_EQ(installed->ShowManager(kManagerEdit), S_OK);
    EXPECT_FALSE(LoadCitationStyle(userCopy).listed);
    EXPECT_EQ(Folivex::Test::ReadBytes(shipped), shippedBytes);
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "config/folivex/CitFormats/Concise.xml"))
        << "only the changed format has a copy";

    CComPtr<CitManager> restarted = load();
    EXPECT_FALSE(vancouverListed(restarted.Get())) << "the user's copy is read in place of the shipped file";
    CComPtr<ICitFormats> again;
    ASSERT_EQ(restarted->GetFormats(&again), S_OK);
    EXPECT_EQ(Names(again.Get()), names) << "a format with a copy is listed once";
    EXPECT_EQ(Folivex::Test::ReadBytes(shipped), shippedBytes);
}

} // namespace
