#include "Folivex/shell/startup/FeedEngineRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "rss/IRssManager.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

TEST(FeedEngineRegistration, StartUpRegistersAnInstalledEngineOnceAndTheSwitchRemovesIt)
{
    TempProgramFolder folder;
    const ScopedEnv registrations("FOLIVEX_CLASS_REGISTRY", (folder.Path() / "classes.reg").c_str());

    // Not installed: nothing to register.
    EXPECT_FALSE(RegisterFeedEngineIfMissing(folder.Path()));
    EXPECT_FALSE(FindClassEntry(RssLib::CLSID_RssManager));
    // A registration left by a program folder that is gone counts as none.
    ClassEntry stale;
    stale.clsid = RssLib::CLSID_RssManager;
    stale.progId = "Rss.RssManager.2";
    stale.inprocServer = (folder.Path() / "gone" / kFeedEngineLibrary).string();
    ASSERT_EQ(RegisterClassEntry(stale), S_OK);

    const fs::path library = folder.Path() / kFeedEngineLibrary;
    fs::copy_file(FOLIVEX_RSS_LIBRARY, library);
    EXPECT_TRUE(RegisterFeedEngineIfMissing(folder.Path()));
    const auto manager = FindClassEntry(RssLib::CLSID_RssManager);
    ASSERT_TRUE(manager);
    EXPECT_EQ(fs::path(manager->inprocServer), library);
    EXPECT_FALSE(RegisterFeedEngineIfMissing(folder.Path())) << "registered once";

    CComPtr<IRssManager> rss;
    ASSERT_EQ(CreateInstance("Rss.RssManager", &rss), S_OK);
    const fs::path empty = folder.Path() / "DB" / "RssTab.fvr";
    fs::create_directories(empty.parent_path());
    fs::copy_file(Folivex::Test::BuildProgramFolder() / "NewRssTab.fvr", empty);
    EXPECT_EQ(rss->Open(empty.string()), S_OK);

    EXPECT_TRUE(RegisterFeedEngine(folder.Path(), true));
    EXPECT_FALSE(FindClassEntry(RssLib::CLSID_RssManager));
    EXPECT_FALSE(FindClassEntry(RssLib::CLSID_OPML));
    EXPECT_TRUE(RegisterFeedEngine(folder.Path(), false));
    EXPECT_TRUE(FindClassEntry(RssLib::CLSID_OPML));
}

} // namespace
