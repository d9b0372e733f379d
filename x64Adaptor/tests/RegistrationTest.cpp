// The two registrations: WordBridge86's command line and its class entry,
// and WordBridge64's entry points with the class entry and the add-in file.

#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/PrivateProfile.h"
#include "Platform/Process.h"
#include "tests/support/TempProgramFolder.h"
#include "x64Adaptor/WordAddinFile.h"
#include "x64Adaptor/WordBridge86CommandLine.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using Action = WordBridge86CommandLine::Action;

namespace {

// Keeps the class registry and the data folder in a temporary place, so the tests do not touch the
// user's own registrations. folder_ is declared first because both variables take their paths from
// it.
class RegistrationTest : public ::testing::Test {
protected:
    RegistrationTest()
        : registry_("FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str()),
          data_("XDG_DATA_HOME", (folder_.Path() / "data").c_str())
    {
    }
    void TearDown() override { TakeErrorInfo(); }

    // Waits for the program to exit, so the caller can read the registry file at once. The exit
    // code is checked without stopping and the argument is printed with a failure.
    static void RunProgram(const std::string& argument)
    {
        Platform::CProcess program;
        ASSERT_TRUE(program.Start(WORDBRIDGE86_PROGRAM, {argument}));
        ASSERT_TRUE(program.Wait(std::chrono::milliseconds::max()));
        EXPECT_EQ(program.ExitCode(), 0) << argument;
    }

    TempProgramFolder folder_;
    ScopedEnv registry_;
    ScopedEnv data_;
};

TEST(WordBridge86CommandLine, SwitchesAreFoundWhateverTheirCaseAndSlashesOrDashes)
{
    // Slashes and dashes are dropped at both ends, but not inside: "--REGISTER--" registers, while
    // "re-gister" does not. The rest has to match a switch as a whole, so "register now" matches
    // none. Empty and unknown texts, "-Embedding" among them, run the server.
    const struct {
        const char* text;
        Action action;
    } cases[] = {
        {"", Action::kRunServer},
        {"/", Action::kRunServer},
        {"-Embedding", Action::kRunServer},
        {"register", Action::kRegister},
        {"/register", Action::kRegister},
        {"-REGISTER", Action::kRegister},
        {"--REGISTER--", Action::kRegister},
        {"/unregister/", Action::kUnregister},
        {"-RegServer", Action::kRegister},
        {"/RegServerPerUser", Action::kRegister},
        {"/UnregServer", Action::kUnregister},
        {"-UnregServerPerUser", Action::kUnregister},
        {"re-gister", Action::kRunServer},
        {"register now", Action::kRunServer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordBridge86CommandLine::Parse(c.text), c.action) << '"' << c.text << '"';
}

TEST_F(RegistrationTest, WordBridge86WritesAndRemovesItsLocalServerEntry)
{
    // The entry is expected to hold the resolved path, so the path built into the test is resolved
    // the same way before comparing.
    const std::string program = fs::canonical(WORDBRIDGE86_PROGRAM).string();
    for (const char* argument : {"/register", "-REGISTER", "register"}) {
        SCOPED_TRACE(argument);
        // Removes the entry of the previous round, so the one found below must come from this run
        // of the program.
        ASSERT_EQ(UnregisterClassEntry(WordBridge::CLSID_Adaptor86), S_OK);
        RunProgram(argument);
        const auto entry = FindClassEntry(WordBridge::CLSID_Adaptor86);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, "Adaptor86 Class");
        EXPECT_EQ(entry->localServer, program);
        EXPECT_TRUE(entry->inprocServer.empty());
    }
    // Also shows that a trailing slash on the real command line does no harm.
    RunProgram("/unregister/");
    EXPECT_FALSE(FindClassEntry(WordBridge::CLSID_Adaptor86));
}

TEST_F(RegistrationTest, WordBridge64RegistersItsClassAndTheAddinFileAndRemovesBoth)
{
    CClassRegistry& registry = CClassRegistry::Instance();
    ASSERT_EQ(registry.RegisterServerLibrary(WORDBRIDGE64_LIBRARY), S_OK);
    // Looked up by the ProgID without a version, while the entry's own progId below ends in ".1".
    // Both have to lead to the same class.
    const auto entry = FindClassEntryByProgId(WordBridge::kWordAddin64IndependentProgId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, WordBridge::CLSID_WordAddin64);
    EXPECT_EQ(entry->name, "WordAddin64 Class");
    EXPECT_EQ(entry->progId, "WordBridge64.WordAddin64.1");
    EXPECT_EQ(entry->inprocServer, fs::canonical(WORDBRIDGE64_LIBRARY).string());
    EXPECT_EQ(entry->threadingModel, "Apartment");

    // The path follows from XDG_DATA_HOME set by the fixture. The section inside carries the same
    // name as the file without its extension.
    const fs::path file = folder_.Path() / "data" / "folivex" / "wordaddins" / "WordBridge64.WordAddin64.ini";
    ASSERT_EQ(WordAddinFilePath(), file);
    const char* section = "WordBridge64.WordAddin64";
    EXPECT_EQ(GetPrivateProfileString(section, "FriendlyName", "", file), "Brambly Folivex4 Addin64");
    EXPECT_EQ(GetPrivateProfileString(section, "Description", "", file), "医学Folivex4 Word插件(64位)");
    // The default 0 differs from the expected 3, so a missing key fails here and does not pass by
    // its default. The empty defaults above do the same for the texts.
    EXPECT_EQ(GetPrivateProfileInt(section, "LoadBehavior", 0, file), 3);
    EXPECT_EQ(GetPrivateProfileInt(section, "CommandLineSafe", 0, file), 1);

    // One call has to undo both parts: the class entry and the add-in file.
    ASSERT_EQ(registry.UnregisterServerLibrary(WORDBRIDGE64_LIBRARY), S_OK);
    EXPECT_FALSE(FindClassEntry(WordBridge::CLSID_WordAddin64));
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
