// The single-instance objects inside one process: two CSingleInstance
// objects of one name stand for the first and a second start.
#include "Folivex/shell/startup/SingleInstance.h"

#include "FolIO/import/ImportFilterIds.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/shell/startup/HandedFile.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

using namespace std::chrono_literals;

namespace {

// The tests below spell out "Folivex4.0__Mapping__" and "Folivex4.0__StartRuning__", which begin
// with this name; change it and those literals must change too.
constexpr const char* kName = "Folivex4.0";

// Stands for the first instance's automation service.
class FakeFirstInstance final : public IFirstInstance {
public:
    void Activate(std::uint32_t window) override { activated.push_back(window); }
    bool PostOpenHandedFile(std::uint32_t window) override
    {
        // Recorded before the success is returned, so a second instance's post comes back as true
        // and the handle it passed can be compared.
        posted.push_back(window);
        return true;
    }

    std::vector<std::uint32_t> activated;
    std::vector<std::uint32_t> posted;
};

class FakeFrame final : public Platform::MessageTarget {
public:
    std::vector<UINT> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        // A posted message reaches this line only when the queue is dispatched, so an empty list
        // after a post shows that nothing was sent directly.
        received.push_back(message);
        return 0;
    }
};

// Each test gets a runtime folder of its own, so that its objects meet no
// others, a running program's least of all.
class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(wxInitialize()); }
    static void TearDownTestSuite() { wxUninitialize(); }
    // Runs after the test body's own objects are gone and empties the queue, so a message left by
    // one test is not delivered in the next.
    void TearDown() override { Platform::DispatchPendingMessages(); }

    // Declared before runtime_, whose initialiser needs this path; destruction in reverse order
    // then ends runtime_ before the folder object.
    Folivex::Test::TempProgramFolder temp_;
    Folivex::Test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", temp_.Path().c_str()};
    // Shared with the instances under test, some of them temporaries, so the records can still be
    // read after an instance is gone.
    std::shared_ptr<FakeFirstInstance> link_ = std::make_shared<FakeFirstInstance>();
};

TEST_F(SingleInstanceTest, FirstInstanceHoldsAZeroedMappingWhileItLives)
{
    EXPECT_FALSE(IsInstanceRunning(kName));
    {
        // The inner block ends this object's life, so the check after it shows that the running
        // mark goes with its holder.
        CSingleInstance first(kName);
        ASSERT_TRUE(first.Create(true));
        EXPECT_TRUE(first.IsFirstInstance());
        EXPECT_TRUE(IsInstanceRunning(kName));

        Platform::CFileMapping mapping;
        ASSERT_TRUE(mapping.Open("Folivex4.0__Mapping__")) << mapping.Error();
        // An assertion rather than an expectation, because the next line walks the mapping by this
        // size.
        ASSERT_EQ(mapping.Size(), CSingleInstance::kMappingSize);
        EXPECT_TRUE(std::all_of(mapping.Data(), mapping.Data() + mapping.Size(), [](unsigned char c) { return c == 0; }));
        EXPECT_EQ(first.ReadHandedFile(), "");
        // Zero stands for "no frame yet"; the activation and posting tests below rely on that
        // state after Create.
        EXPECT_EQ(first.GetWindowHandle(), 0u);
    }
    EXPECT_FALSE(IsInstanceRunning(kName));
    EXPECT_FALSE(IsInstanceRunning("Folivex4.0x")) << "another name is another instance";
}

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirstInstancesFrame)
{
    CSingleInstance first(kName);
    ASSERT_TRUE(first.Create(true));

    // Before the frame exists there is nothing to bring to the front.
    EXPECT_FALSE(CSingleInstance(kName, link_).Create(true));
    EXPECT_TRUE(link_->activated.empty());

    // This value needs 28 bits, so a handle shortened to 16 bits on its way through the mapping
    // would fail the comparisons below.
    first.SetWindowHandle(HWND(0x8012345u));
    CSingleInstance second(kName, link_);
    // Create answers false for a second start; with true as its argument it also passes the window
    // handle from the mapping to the link.
    EXPECT_FALSE(second.Create(true));
    EXPECT_FALSE(second.IsFirstInstance());
    EXPECT_EQ(link_->activated, std::vector<std::uint32_t>{0x8012345u});
    EXPECT_EQ(second.GetWindowHandle(), 0x8012345u);

    EXPECT_FALSE(CSingleInstance(kName, link_).Create(false));
    EXPECT_EQ(link_->activated.size(), 1u) << "without activation the frame stays where it is";
    EXPECT_TRUE(IsInstanceRunning(kName)) << "a second start leaves the first one's mark alone";
}

TEST_F(SingleInstanceTest, HandedNamesReachTheFirstInstance)
{
    const std::string longName = "/" + std::string(599, 'a');
    // The emoji begins at position 510 and takes more than one unit in UTF-8 as well as UTF-16, so
    // a cut after 510 falls inside it and only the 509 letters may come back.
    const std::string splitPair = std::string(509, 'b') + "😀";
    struct Case {
        const char* label;
        std::string written;
        std::string read;
    } cases[] = {
        {"plain path", "/home/user/export.ris", "/home/user/export.ris"},
        {"Chinese path", "/home/用户/文献 2024.ral", "/home/用户/文献 2024.ral"},
        {"600 characters arrive as their first 510", longName, longName.substr(0, 510)},
        {"a character cut in half is dropped", splitPair, std::string(509, 'b')},
        {"a shorter name after a longer one", "x.ris", "x.ris"},
        {"the empty name", "", ""},
    };

    CSingleInstance first(kName);
    ASSERT_TRUE(first.Create(false));
    // One first instance serves all rows, so their order matters: "x.ris" is read after longer
    // names and must show none of their remains, and the empty name must in turn wipe out "x.ris".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSingleInstance second(kName, link_);
        ASSERT_FALSE(second.Create(false));
        second.WriteHandedFile(c.written);
        EXPECT_EQ(first.ReadHandedFile(), c.read);
    }
}

TEST_F(SingleInstanceTest, HandedFileIsPostedToTheWindowInTheMapping)
{
    FakeFrame frame;
    CSingleInstance first(kName);
    ASSERT_TRUE(first.Create(false));
    EXPECT_FALSE(first.PostOpenHandedFile()) << "no frame yet";

    // A real handle is needed here, since the first instance posts to the window itself instead of
    // going through a link.
    first.SetWindowHandle(frame.GetSafeHwnd());
    // The start-up hands itself an import file the same way.
    first.WriteHandedFile("self.ris");
    EXPECT_TRUE(first.PostOpenHandedFile());
    EXPECT_TRUE(frame.received.empty()) << "posted, not sent";
    Platform::DispatchPendingMessages();
    EXPECT_EQ(frame.received, std::vector<UINT>{WM_OPEN_HANDED_FILE});

    // A second instance cannot post across processes: its link does.
    CSingleInstance second(kName, link_);
    // The new instance takes the frame's handle from the mapping, which is why the link records
    // the same id that the first instance stored.
    ASSERT_FALSE(second.Create(false));
    EXPECT_TRUE(second.PostOpenHandedFile());
    EXPECT_EQ(link_->posted, std::vector<std::uint32_t>{static_cast<std::uint32_t>(frame.GetSafeHwnd().Id())});
    CSingleInstance unlinked(kName);
    ASSERT_FALSE(unlinked.Create(false));
    EXPECT_FALSE(unlinked.PostOpenHandedFile()) << "a second instance without a link reaches nobody";
}

TEST_F(SingleInstanceTest, StartEventIsSetOnlyForAWaitingStarter)
{
    CSingleInstance instance(kName);
    ASSERT_TRUE(instance.Create(false));
    // The starter has to create the event before this call: SignalStarted sets an existing event
    // and makes none, as the failed Open below shows.
    instance.SignalStarted();
    Platform::CNamedEvent probe;
    EXPECT_FALSE(probe.Open("Folivex4.0__StartRuning__")) << "nobody waited, so no event was made";

    Platform::CNamedEvent starter;
    ASSERT_TRUE(starter.Create("Folivex4.0__StartRuning__")) << starter.Error();
    instance.SignalStarted();
    // A zero timeout only polls, so this passes just when SignalStarted had already set the event.
    EXPECT_TRUE(starter.Wait(0ms));
}

TEST_F(SingleInstanceTest, StartAndWaitGivesUpOnAProgramThatNeverReports)
{
    // The program keeps running (and ends by itself soon after).
    EXPECT_FALSE(StartInstanceAndWait(kName, "sleep", {"2"}, 200ms));
    // Here the launch itself cannot succeed, while the call above launches a program that outlives
    // the 200 ms wait; both must end in false.
    EXPECT_FALSE(StartInstanceAndWait(kName, temp_.Path() / "no-such-program", {}, 200ms));
}

// Both outcomes go into one list as text, so comparing the list with a single expected entry also
// catches a second call or an import followed by a refusal.
class RecordingTarget final : public IHandedFileTarget {
public:
    void ImportHandedFile(const std::string& fileName, std::string_view filterId) override
    {
        calls.push_back("import " + fileName + " " + std::string(filterId));
    }
    void RefuseHandedFile(const std::string& message) override { calls.push_back("refuse " + message); }

    std::vector<std::string> calls;
};

// A name needs something before its extension: ".ris" is refused while "文.ris" passes. The
// extension is matched without regard to case and only at the end, so "/data/x.RAL" is imported
// and "/data/x.ris.fvd" refused.
TEST_F(SingleInstanceTest, HandedImportFilesAreImportedAndAnythingElseRefused)
{
    const std::string refused = std::string("refuse ") + kHandedFileRefused;
    const std::string ris(FolIO::kRisFilterId), ral(FolIO::kRalFilterId);
    struct Case {
        const char* label;
        std::string name;
        std::string call;
    } cases[] = {
        {"RIS file", "/data/文献.ris", "import /data/文献.ris " + ris},
        {"RAL in capitals", "/data/x.RAL", "import /data/x.RAL " + ral},
        {"a database is not opened", "/data/x.fvd", refused},
        {"one character", "x", refused},
        {"the extension alone", ".ris", refused},
        {"a Chinese name of one character before it", "文.ris", "import 文.ris " + ris},
        {"extension not at the end", "/data/x.ris.fvd", refused},
        {"no name", "", refused},
    };

    CSingleInstance first(kName);
    ASSERT_TRUE(first.Create(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        first.WriteHandedFile(c.name);
        // A new target for each row keeps calls of earlier rows out of the comparison.
        RecordingTarget target;
        OnOpenHandedFile(first, target);
        EXPECT_EQ(target.calls, std::vector<std::string>{c.call});
    }
}

} // namespace
