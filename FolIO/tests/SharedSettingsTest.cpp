/*
 * Checks that settings kept in one JSON file are shared correctly between objects and between
 * processes. The fixture points FOLIVEX_SHARED_SETTINGS at a file of its own before a test opens a
 * settings object, and the objects and the child process then meet through that file. The tests go
 * from typed values and proxy settings to concurrent writers, damaged content and databases opened
 * through the settings. The child program is given a command and answers with its exit code, 0 for
 * success.
 */
#include "FolIO/SharedSettings.h"

#include "FolIO/IUserTable.h"

#include "Platform/ComError.h"
#include "Platform/Process.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using FolIO::SharedSettings;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// Each test gets a settings file of its own, as another user would.
class SharedSettingsTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, and each needs the one before: the path
    // comes from folder_, and the variable's value from file_. Reordering the declarations would
    // read an unbuilt member. The folders config and folivex are not made here.
    SharedSettingsTest() : file_(folder_.Path() / "config" / "folivex" / "SharedSettings.json"), env_("FOLIVEX_SHARED_SETTINGS", file_.c_str()) {}

    CComPtr<ISharedSettings> Open() const
    {
        // The returned pointer holds its own reference, so the object outlives the temporary that
        // MakeComObject gives. A new object on each call lets a test have a writer and a reader
        // that know nothing of each other.
        return CComPtr<ISharedSettings>(MakeComObject<SharedSettings>().Get());
    }

    int RunChild(const std::vector<std::string>& arguments) const
    {
        Platform::CProcess child;
        EXPECT_TRUE(child.Start(FOLIO_SETTINGS_CHILD, arguments)) << child.Error();
        EXPECT_TRUE(child.Wait(std::chrono::milliseconds::max()));
        // The child ends with 0 or 1, so -1 for a missing exit code cannot be taken for either.
        return child.ExitCode().value_or(-1);
    }

    // Reads the file anew at each call, past any settings object, so tests compare what is really
    // on disk. A file that cannot be opened gives an empty text.
    std::string FileText() const
    {
        std::ifstream in(file_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempProgramFolder folder_;
    std::filesystem::path file_;
    ScopedEnv env_;
};

TEST_F(SharedSettingsTest, ValuesComeBackWithTheirTypesAndUnwrittenNamesAreEmpty)
{
    struct Case {
        const char* label;
        Variant value;
    };
    // The label doubles as the setting's name. Several values sit at the edge of their type:
    // 4294967295 is the largest VT_UI4 and -32768 the smallest VT_I2. The 64-bit limits need more
    // digits than a double holds exactly, and 0.1 must come back as the very same double.
    const Case cases[] = {
        {"VT_INT as the add-in flag", Variant::Integer(VT_INT, 1)},
        {"VT_UI4 folder id", Variant::Integer(VT_UI4, 4294967295LL)},
        {"VT_I2", Variant::Integer(VT_I2, -32768)},
        {"VT_I8", Variant(std::numeric_limits<std::int64_t>::min())},
        {"VT_UI8", Variant(std::numeric_limits<std::uint64_t>::max())},
        {"VT_R8 not exact in decimal", Variant(0.1)},
        {"VT_R4", Variant(1.5f)},
        {"VT_DATE", Variant::Date(45000.25)},
        {"VT_BOOL", Variant(false)},
        {"VT_BSTR Chinese", Variant("{7D2A1E44-0C3B-4D5E-9F60-1A2B3C4D5E6F} 格式")},
        {"VT_BSTR empty", Variant("")},
        {"VT_NULL", Variant::Null()},
    };
    auto writer = Open();
    for (const auto& c : cases)
        ASSERT_EQ(writer->SetValue(c.label, c.value), S_OK) << c.label;

    auto reader = Open();
    for (const auto& c : cases) {
        Variant value;
        ASSERT_EQ(reader->GetValue(c.label, &value), S_OK) << c.label;
        EXPECT_TRUE(value == c.value) << c.label;
    }

    Variant never;
    ASSERT_EQ(reader->GetValue("never written", &never), S_OK);
    EXPECT_EQ(never.Type(), VT_EMPTY);

    // Writing an empty variant removes the entry. The reader has already read this name as a
    // boolean, so it must notice the change and not answer from what it remembers.
    ASSERT_EQ(writer->SetValue("VT_BOOL", Variant()), S_OK);
    Variant removed;
    ASSERT_EQ(reader->GetValue("VT_BOOL", &removed), S_OK);
    EXPECT_EQ(removed.Type(), VT_EMPTY);
}

TEST_F(SharedSettingsTest, ObjectsArraysAndEmptyNamesAreRefusedAndChangeNothing)
{
    auto settings = Open();
    ASSERT_EQ(settings->SetValue("kept", Variant("旧值")), S_OK);
    const std::string before = FileText();
    EXPECT_EQ(settings->SetValue("kept", Variant(std::vector<std::uint8_t>{1, 2})), DISP_E_BADVARTYPE);
    EXPECT_EQ(settings->SetValue("kept", Variant(CComPtr<IUnknown>(settings.Get()))), DISP_E_BADVARTYPE);
    EXPECT_EQ(settings->SetValue("", Variant(1)), E_INVALIDARG);
    // Drops the error information of the refused calls, so that it cannot be mistaken for that of
    // a later call.
    TakeErrorInfo();
    EXPECT_EQ(FileText(), before);
}

TEST_F(SharedSettingsTest, ProxySettingsDefaultToTheSystemsAndAreKeptForTheOwnerOnly)
{
    auto settings = Open();
    CComPtr<ISharedProxySettings> proxy;
    ASSERT_EQ(settings->GetProxySettings(&proxy), S_OK);
    // The start values differ from the expected ones, so a getter that returns S_OK without
    // filling its output is found out.
    std::int32_t type = 0, port = -1;
    std::string server = "x", user = "x", password = "x";
    ASSERT_EQ(proxy->GetType(&type), S_OK);
    ASSERT_EQ(proxy->GetServer(&server), S_OK);
    ASSERT_EQ(proxy->GetPort(&port), S_OK);
    ASSERT_EQ(proxy->GetUserName(&user), S_OK);
    ASSERT_EQ(proxy->GetPassword(&password), S_OK);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(server, "");
    EXPECT_EQ(user, "");
    EXPECT_EQ(password, "");

    ASSERT_EQ(proxy->SetPassword("秘密"), S_OK);
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // The mask removes the file-type bits that st_mode also holds. The file and its folder are
    // first made by the write above, so these are the modes given at creation.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file_.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The owner's own choice of mode stays with the file.
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    // A second write must carry the present mode over, even if it replaces the file; falling back
    // to 0600 would fail below.
    ASSERT_EQ(proxy->SetPassword("另一个秘密"), S_OK);
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(SharedSettingsTest, TwoProcessesSeeEachOthersValues)
{
    auto settings = Open();
    Variant before;
    ASSERT_EQ(settings->GetValue("_ImportPath_", &before), S_OK);
    EXPECT_EQ(before.Type(), VT_EMPTY);

    ASSERT_EQ(RunChild({"write-sample"}), 0);

    // The object read the file before the child wrote it: it must notice.
    Variant importPath, format, text;
    ASSERT_EQ(settings->GetValue("_ImportPath_", &importPath), S_OK);
    // 4000000000 is above the largest signed 32-bit number, 2147483647, so the value and its
    // unsigned type must both survive the way through the file.
    EXPECT_TRUE(importPath == Variant::Integer(VT_UI4, 4000000000LL));
    ASSERT_EQ(settings->GetValue("_CurCitFormat_", &format), S_OK);
    EXPECT_EQ(format.StringValue(), "{7D2A1E44-0C3B-4D5E-9F60-1A2B3C4D5E6F}");
    ASSERT_EQ(settings->GetValue("子程序的值", &text), S_OK);
    EXPECT_EQ(text.StringValue(), "来自子进程");

    CComPtr<ISharedProxySettings> proxy;
    ASSERT_EQ(settings->GetProxySettings(&proxy), S_OK);
    std::int32_t type = 0, port = 0;
    std::string server, user, password;
    proxy->GetType(&type);
    proxy->GetServer(&server);
    proxy->GetPort(&port);
    proxy->GetUserName(&user);
    proxy->GetPassword(&password);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(server, "proxy.example.test");
    EXPECT_EQ(port, 3128);
    EXPECT_EQ(user, "张三");
    EXPECT_EQ(password, "p@ss 密码");

    ASSERT_EQ(settings->SetValue("PluginInstall_Word", Variant::Integer(VT_INT, 1)), S_OK);
    ASSERT_EQ(settings->SetValue("父程序的值", Variant("来自父进程")), S_OK);
    EXPECT_EQ(RunChild({"check-sample"}), 0);
}

TEST_F(SharedSettingsTest, WritersInTwoProcessesAtOnceLoseNothing)
{
    constexpr int kEach = 150;
    Platform::CProcess child;
    ASSERT_TRUE(child.Start(FOLIO_SETTINGS_CHILD, {"set-many", "child", std::to_string(kEach)})) << child.Error();
    auto settings = Open();
    // Each write must take in what the other process has stored so far. If either side wrote back
    // an older copy of the file, some of the 2 x 150 names would be gone in the check below.
    for (int i = 0; i < kEach; ++i)
        ASSERT_EQ(settings->SetValue("parent" + std::to_string(i), Variant(i)), S_OK);
    ASSERT_TRUE(child.Wait(std::chrono::milliseconds::max()));
    ASSERT_EQ(child.ExitCode(), 0);

    for (const char* prefix : {"parent", "child"}) {
        for (int i = 0; i < kEach; ++i) {
            Variant value;
            ASSERT_EQ(settings->GetValue(prefix + std::to_string(i), &value), S_OK);
            ASSERT_TRUE(value == Variant(i)) << prefix << i;
        }
    }
}

TEST_F(SharedSettingsTest, DamagedFileIsReportedAndKeptAsItIs)
{
    struct Case {
        const char* label;
        const char* content;
        bool proxyPart;
        // Damage confined to one entry is repaired by writing that entry;
        // damage to the file or a section keeps every write out.
        bool writeRepairs;
    };
    const Case cases[] = {
        {"not JSON", "{\"Values\": {", false, false},
        {"not an object", "[1, 2]", false, false},
        {"values not an object", "{\"Values\": 3}", false, false},
        {"value without type", "{\"Values\": {\"a\": {\"Value\": \"1\"}}}", false, true},
        {"number that is no number", "{\"Values\": {\"a\": {\"Type\": 3, \"Value\": \"eins\"}}}", false, true},
        {"proxy not an object", "{\"Proxy\": \"none\"}", true, false},
        {"proxy port as text", "{\"Proxy\": {\"Port\": \"80\"}}", true, true},
    };
    for (const auto& c : cases) {
        // Every round overwrites the file and opens a new object, so no case sees values or errors
        // that an earlier one left.
        folder_.WriteFile(file_.lexically_relative(folder_.Path()), c.content);
        auto settings = Open();
        CComPtr<ISharedProxySettings> proxy;
        // Getting the proxy object succeeds even with a damaged file; the damage is reported by
        // the first read of a value.
        ASSERT_EQ(settings->GetProxySettings(&proxy), S_OK);
        Variant value;
        std::int32_t port = 0;
        EXPECT_TRUE(FAILED(c.proxyPart ? proxy->GetPort(&port) : settings->GetValue("a", &value))) << c.label;
        const auto info = TakeErrorInfo();
        ASSERT_TRUE(info) << c.label;
        EXPECT_EQ(info->description, "共享设置文件已损坏：" + file_.string()) << c.label;

        const HRESULT written = c.proxyPart ? proxy->SetPort(8080) : settings->SetValue("a", Variant(1));
        if (c.writeRepairs) {
            EXPECT_EQ(written, S_OK) << c.label;
            // The read that failed before must now succeed. With the port stored as text, for
            // example, SetPort(8080) replaces that entry and GetPort works again.
            EXPECT_EQ(c.proxyPart ? proxy->GetPort(&port) : settings->GetValue("a", &value), S_OK) << c.label;
        } else {
            EXPECT_TRUE(FAILED(written)) << c.label;
            TakeErrorInfo();
            EXPECT_EQ(FileText(), c.content) << c.label;
        }
    }
}

TEST_F(SharedSettingsTest, OpenDatabaseIsNoneUntilTheMainProgramNamesAnExistingFile)
{
    auto settings = Open();
    CComPtr<IUnknown> database;
    EXPECT_EQ(settings->GetOpenDatabase(&database), S_FALSE);
    EXPECT_FALSE(database);

    // Setting a path does not check it; whether the file exists is decided when the database is
    // asked for. S_FALSE is a success code, so callers must test the pointer or the exact result.
    ASSERT_EQ(settings->SetOpenDatabase((folder_.Path() / "gone.fvd").string()), S_OK);
    EXPECT_EQ(settings->GetOpenDatabase(&database), S_FALSE);
    EXPECT_FALSE(database);

    ASSERT_EQ(settings->SetOpenDatabase(""), S_OK);
    EXPECT_EQ(settings->GetOpenDatabase(&database), S_FALSE);
}

TEST_F(SharedSettingsTest, DatabasesOpenThroughUserTable)
{
    const auto opened = folder_.Path() / "DB" / "文献库.fvd";
    std::filesystem::create_directories(opened.parent_path());
    std::filesystem::copy_file(Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt", opened);
    auto settings = Open();
    ASSERT_EQ(settings->SetOpenDatabase(opened.string()), S_OK);

    CComPtr<IUnknown> database;
    ASSERT_EQ(settings->GetOpenDatabase(&database), S_OK) << TakeErrorInfo().value_or(ErrorInfo{}).description;
    CComQIPtr<IUserTable> table(database.Get());
    ASSERT_TRUE(table);
    std::string path;
    ASSERT_EQ(table->GetFilePath(&path), S_OK);
    EXPECT_EQ(path, opened.string());

    // Without an open database a caller falls back to the program's default.
    CComPtr<IUnknown> fallback;
    EXPECT_EQ(settings->GetFallbackDatabase(&fallback), STG_E_FILENOTFOUND);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "文件未找到：" + (folder_.Path() / "DB" / "Reference.fvd").string());
    // The same settings object is asked again after the file has appeared, so the earlier failure
    // must not be remembered.
    std::filesystem::copy_file(opened, folder_.Path() / "DB" / "Reference.fvd");
    ASSERT_EQ(settings->GetFallbackDatabase(&fallback), S_OK);
    CComQIPtr<IUserTable> fallbackTable(fallback.Get());
    ASSERT_TRUE(fallbackTable);
}

TEST_F(SharedSettingsTest, ProgramFolderIsTheProgramsOwn)
{
    std::string folder;
    ASSERT_EQ(Open()->GetProgramFolder(&folder), S_OK);
    EXPECT_EQ(folder, folder_.Path().string());
}

} // namespace
