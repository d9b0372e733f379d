/*
 * Checks that classes can be created through the process-wide registry and that the registration
 * file behind it is read, written and found correctly. The fixture points the path variable at a
 * file in its own folder, so the entry functions and the registry meet there. An object can come
 * from a creator registered at run time, or from a file entry whose library is loaded when the
 * object is asked for. The registry object outlives each test, so TearDown revokes the counter
 * class, empties the error info and checks that no counter is still alive.
 */
#include "Platform/ClassRegistry.h"

#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/tests/ComTestInterfaces.h"
#include "Platform/tests/comserver/ITestGreeter.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

namespace {

constexpr CLSID kCounterClass = GuidLiteral("{A1B2C3D4-0002-4000-8000-000000000001}");
constexpr CLSID kOtherClass = GuidLiteral("{A1B2C3D4-0002-4000-8000-000000000002}");

// Every test gets its own registration file in a fresh folder.
class ClassRegistryTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order written here: folder_
    // must come before registryPath_, and registryPath_ before env_, because each uses the one
    // before it.
    ClassRegistryTest() : registryPath_(folder_.Path() / "config" / "classes.reg"), env_("FOLIVEX_CLASS_REGISTRY", registryPath_.c_str()) {}

    void TearDown() override
    {
        // Runs after every test, even one that registered nothing, because a class left in the
        // shared registry would be found by the next test.
        CClassRegistry::Instance().RevokeClassObject(kCounterClass);
        // Failed creations may leave error text on the thread, which a later test could take for
        // its own.
        TakeErrorInfo();
        // Smart pointers local to the test body are gone by now, so any count left over is a lost
        // reference.
        EXPECT_EQ(CCounter::liveCount, 0);
    }

    // Gives the whole file as one string. A file that is not there gives an empty string, so a
    // search in it simply finds nothing.
    std::string RegistryText() const
    {
        std::ifstream in(registryPath_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Builds an entry with both forms of the ProgID: "FolivexTest.Counter" becomes the
    // version-independent name and "FolivexTest.Counter.1" the versioned one. Without a library
    // the entry names no in-process server, and fields not set here keep their defaults.
    static ClassEntry Entry(const CLSID& clsid, const std::string& progId, const std::string& library = {})
    {
        ClassEntry entry;
        entry.clsid = clsid;
        entry.name = "Test Class";
        entry.progId = progId + ".1";
        entry.versionIndependentProgId = progId;
        entry.inprocServer = library;
        return entry;
    }

    CClassRegistry& registry = CClassRegistry::Instance();
    TempProgramFolder folder_;
    fs::path registryPath_;
    ScopedEnv env_;
};

TEST(ClassRegistrationFilePath, OverrideThenConfigFolderThenHome)
{
    // All three sources are set at once, so the result shows which one wins. The inner block then
    // takes them away one at a time, from the strongest to the weakest.
    ScopedEnv override("FOLIVEX_CLASS_REGISTRY", "/srv/test/classes.reg");
    ScopedEnv config("XDG_CONFIG_HOME", "/home/u/.cfg");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(ClassRegistrationFilePath(), "/srv/test/classes.reg");
    {
        ScopedEnv noOverride("FOLIVEX_CLASS_REGISTRY", nullptr);
        EXPECT_EQ(ClassRegistrationFilePath(), "/home/u/.cfg/folivex/classes.reg");
        ScopedEnv relativeConfig("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(ClassRegistrationFilePath(), "/home/u/.config/folivex/classes.reg") << "a relative config folder is ignored";
        ScopedEnv noHome("HOME", nullptr);
        const fs::path fallback = ClassRegistrationFilePath();
        // With no home folder the answer depends on the machine, so an empty path passes as well
        // as a real one. Comparing find() with 0 tests the start of the path, not whether the text
        // occurs somewhere in it.
        EXPECT_TRUE(fallback.empty() || fallback.string().find("/tmp") != 0) << "never a shared folder: " << fallback;
    }
}

TEST_F(ClassRegistryTest, RunTimeClassesByClsidProgIdAndClsidText)
{
    // This registration lives in the process and needs no file entry. The ProgID given here is the
    // full name, version included.
    registry.RegisterCreatableClass<CCounter>(kCounterClass, {"FolivexTest.Counter.1"});

    CComPtr<ICounter> byClsid;
    ASSERT_EQ(CreateInstance(kCounterClass, &byClsid), S_OK);
    // The counter adds one before it returns, so a new object answers 1. An object shared with
    // another caller would answer 2 or more.
    EXPECT_EQ(byClsid->Next(), 1);

    CComPtr<INamed> byProgId;
    ASSERT_EQ(CreateInstance("folivextest.counter.1", &byProgId), S_OK) << "ProgIDs ignore letter case";
    EXPECT_STREQ(byProgId->Name(), "counter");

    CComPtr<ICounter> byText;
    ASSERT_EQ(CreateInstance(FormatGuid(kCounterClass), &byText), S_OK);
    EXPECT_EQ(byText->Next(), 1) << "each creation is a new object";

    CComPtr<IUnimplemented> missing;
    // The object has to exist before it can be asked for the interface, so a refusal must also
    // release it. The three that remain are byClsid, byProgId and byText.
    EXPECT_EQ(CreateInstance(kCounterClass, &missing), E_NOINTERFACE);
    EXPECT_EQ(CCounter::liveCount, 3) << "the refused object is gone again";

    // Revoking stops new creations, while the three objects made above live on until their
    // pointers go out of scope.
    registry.RevokeClassObject(kCounterClass);
    CComPtr<ICounter> revoked;
    EXPECT_EQ(CreateInstance(kCounterClass, &revoked), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassRegistryTest, UnknownClassesAreNotRegistered)
{
    CComPtr<ICounter> out;
    EXPECT_EQ(CreateInstance(kOtherClass, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateInstance("No.Such.Class", &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateInstance("", &out), REGDB_E_CLASSNOTREG);
    // The class is unknown too, so this code shows that the null out pointer is checked before the
    // class is looked up.
    EXPECT_EQ(registry.CreateInstance(kOtherClass, ICounter::kIID, nullptr), E_POINTER);
    CLSID clsid;
    // Translating an unknown ProgID gives a different code from creating by the same ProgID, so
    // callers must not test for one in place of the other.
    EXPECT_EQ(registry.CLSIDFromProgID("No.Such.Class", clsid), CO_E_CLASSSTRING);
    EXPECT_FALSE(fs::exists(registryPath_)) << "lookups do not create the file";
}

TEST_F(ClassRegistryTest, RegistrationFileEntriesAreReplacedWholeAndRemoved)
{
    ClassEntry first = Entry(kCounterClass, "FolivexTest.Counter", "/opt/a.so");
    // Set in the first entry and absent from the second, so that a merge of old and new values
    // would show up below.
    first.threadingModel = "Both";
    ASSERT_EQ(RegisterClassEntry(first), S_OK);
    ASSERT_EQ(RegisterClassEntry(Entry(kOtherClass, "FolivexTest.Other", "/opt/b.so")), S_OK);

    auto found = FindClassEntryByProgId("FOLIVEXTEST.COUNTER");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->clsid, kCounterClass);
    EXPECT_EQ(found->inprocServer, "/opt/a.so");
    EXPECT_EQ(found->threadingModel, "Both");
    ASSERT_TRUE(FindClassEntryByProgId("FolivexTest.Counter.1"));

    // The same class comes back with another ProgID and library. The CLSID is the key, so this
    // must overwrite the entry and not add a second one.
    ClassEntry second = Entry(kCounterClass, "FolivexTest.Renamed", "/opt/c.so");
    ASSERT_EQ(RegisterClassEntry(second), S_OK);
    found = FindClassEntry(kCounterClass);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->inprocServer, "/opt/c.so");
    EXPECT_TRUE(found->threadingModel.empty()) << "the old entry is replaced whole";
    // The old name has to go with the old entry, or it would still lead to a class that no longer
    // carries it.
    EXPECT_FALSE(FindClassEntryByProgId("FolivexTest.Counter"));

    ASSERT_EQ(UnregisterClassEntry(kCounterClass), S_OK);
    EXPECT_FALSE(FindClassEntry(kCounterClass));
    EXPECT_TRUE(FindClassEntry(kOtherClass)) << "other classes stay";
    EXPECT_EQ(UnregisterClassEntry(kCounterClass), S_OK) << "removing a missing entry is no failure";
    EXPECT_TRUE(fs::exists(registryPath_));
}

TEST_F(ClassRegistryTest, LocalServerEntriesNameTheirProgramAndAreNeverLoadedInProcess)
{
    // A server program registers itself this way; its clients start it and
    // reach it over the session bus, never through the registry.
    ClassEntry entry = Entry(kOtherClass, "FolivexTest.Server");
    entry.localServer = "/opt/folivex/FolivexTestServer";
    ASSERT_EQ(RegisterClassEntry(entry), S_OK);
    const auto found = FindClassEntryByProgId("FolivexTest.Server");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->localServer, "/opt/folivex/FolivexTestServer");
    EXPECT_TRUE(found->inprocServer.empty());
    // Pins the key as it is spelled in the file, which a check through the reading functions alone
    // would not notice if both sides changed together.
    EXPECT_NE(RegistryText().find("LocalServer=/opt/folivex/FolivexTestServer"), std::string::npos);

    CComPtr<ICounter> out;
    // An entry with only a local server gives the same code as a class that is not registered at
    // all, by CLSID and by ProgID alike.
    EXPECT_EQ(CreateInstance(kOtherClass, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateInstance("FolivexTest.Server", &out), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassRegistryTest, LinesItDoesNotUnderstandSurviveAWrite)
{
    fs::create_directories(registryPath_.parent_path());
    // The text holds a comment, a foreign section and an unknown key inside another class's
    // section. The stream is a temporary that closes at the end of the statement, so the file is
    // complete before the next call reads it.
    std::ofstream(registryPath_) << "# written by hand\n[Settings]\nColour=blue\n[{A1B2C3D4-0002-4000-8000-000000000002}]\nProgID=Old\nComment=kept\n";
    ASSERT_EQ(RegisterClassEntry(Entry(kCounterClass, "FolivexTest.Counter")), S_OK);
    const std::string text = RegistryText();
    for (const char* kept : {"# written by hand", "[Settings]", "Colour=blue", "ProgID=Old", "Comment=kept"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_NE(text.find("[" + FormatGuid(kCounterClass) + "]"), std::string::npos);
}

TEST_F(ClassRegistryTest, BadEntriesAndUnwritableFilesAreClearErrors)
{
    // The line break would turn one value into two lines of the file, the second being a library
    // entry of its own. The entry must be refused as a whole, with nothing written.
    ClassEntry broken = Entry(kCounterClass, "FolivexTest.Counter", "/opt/a.so\nInprocServer=/tmp/evil.so");
    EXPECT_EQ(RegisterClassEntry(broken), E_INVALIDARG);
    EXPECT_FALSE(FindClassEntry(kCounterClass));
    // Drops the text of this refusal, so that the info taken below can come only from the failed
    // write.
    TakeErrorInfo();

    // A file in the place of the folder cannot be written below.
    std::ofstream(folder_.Path() / "blocked") << "x";
    ScopedEnv blocked("FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "blocked" / "classes.reg").c_str());
    EXPECT_EQ(RegisterClassEntry(Entry(kCounterClass, "FolivexTest.Counter")), REGDB_E_WRITEREGDB);
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("blocked"), std::string::npos) << info->description;
}

TEST_F(ClassRegistryTest, ServerLibraryRegistersCreatesAndUnregisters)
{
    const std::string library = FOLIVEX_COM_TEST_SERVER;
    ASSERT_EQ(registry.RegisterServerLibrary(library), S_OK);
    const auto entry = FindClassEntry(CLSID_TestGreeter);
    ASSERT_TRUE(entry);
    // The entry holds the resolved path, so the expected side is made canonical too; a link or
    // ".." in the build's path would otherwise make equal files look different.
    EXPECT_EQ(fs::path(entry->inprocServer), fs::canonical(library));
    EXPECT_EQ(entry->progId, kTestGreeterProgId);

    CComPtr<ITestGreeter> greeter;
    // Goes the whole way: the ProgID leads to the file entry, the entry to the library, and the
    // library to the object.
    ASSERT_EQ(CreateInstance(kTestGreeterVersionIndependentProgId, &greeter), S_OK);
    std::string greeting;
    ASSERT_EQ(greeter->Greet("世界", &greeting), S_OK);
    EXPECT_EQ(greeting, "Hello, 世界");
    // The creation path must give up its own references, or the object would outlive its last
    // user.
    EXPECT_EQ(RefCountOf(greeter), 1u);

    ASSERT_EQ(registry.UnregisterServerLibrary(library), S_OK);
    EXPECT_FALSE(FindClassEntry(CLSID_TestGreeter));
    CComPtr<ITestGreeter> after;
    EXPECT_EQ(CreateInstance(CLSID_TestGreeter, &after), REGDB_E_CLASSNOTREG);
    // The object's code lies in the library, so the library must stay loaded after its entry is
    // removed; unloading it would leave this call without code to run.
    EXPECT_EQ(greeter->Greet("again", &greeting), S_OK) << "a living object keeps working after unregistering";
}

TEST_F(ClassRegistryTest, MissingOrRelativeLibraryPathsFailWithTheReason)
{
    const std::string missing = (folder_.Path() / "NoSuchServer.so").string();
    // Registering does not check that the library exists. The failure comes later, when an object
    // is asked for.
    ASSERT_EQ(RegisterClassEntry(Entry(kOtherClass, "FolivexTest.Missing", missing)), S_OK);
    CComPtr<ICounter> out;
    const HRESULT hr = CreateInstance(kOtherClass, &out);
    EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
    try {
        // Must follow the failed creation directly, because the exception takes its description
        // from the error info that call left on the thread.
        ThrowIfFailed(hr);
        FAIL() << "no exception";
    } catch (const CComError& error) {
        EXPECT_NE(error.Description().find(missing), std::string::npos) << error.what();
    }

    // The system loader can find this library by its bare name, so the refusal shows that the path
    // is checked before loading is tried.
    ASSERT_EQ(RegisterClassEntry(Entry(kOtherClass, "FolivexTest.Missing", "libm.so.6")), S_OK);
    EXPECT_EQ(CreateInstance(kOtherClass, &out), CO_E_DLLNOTFOUND) << "only full paths are loaded";
    // Asks for the library that holds FormatGuid, which is sure to exist and load. This separates
    // a library without the entry point from one that cannot be found.
    const std::string platformLibrary = ModulePathOf(reinterpret_cast<const void*>(&FormatGuid));
    EXPECT_EQ(registry.RegisterServerLibrary(platformLibrary), CO_E_ERRORINDLL) << "a library without the entry point";
    EXPECT_EQ(registry.RegisterServerLibrary(missing), CO_E_DLLNOTFOUND);
}

} // namespace
