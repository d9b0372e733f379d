/*
 * Tests the RSS library through the class registry, first as registration data and then as live
 * COM objects. Each test points FOLIVEX_CLASS_REGISTRY at a classes.reg inside its own temporary
 * folder before it registers the library, so lookups and object creation depend on that order. The
 * first test reads the entries back and checks that unregistering removes them. The second creates
 * both classes, probes their interfaces, then calls the class factory and the library's exported
 * entry point directly.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "Platform/ClassFactory.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "rss/IOPML.h"
#include "rss/IRssManager.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

TEST(RssLibrary, RegistersAndUnregistersItsTwoClasses)
{
    TempProgramFolder folder;
    // Declared after folder and before registrations, so the path outlives the variable that
    // refers to it; destruction runs in reverse order.
    const fs::path file = folder.Path() / "classes.reg";
    const ScopedEnv registrations("FOLIVEX_CLASS_REGISTRY", file.c_str());
    ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIVEX_RSS_LIBRARY), S_OK);

    const auto manager = FindClassEntry(RssLib::CLSID_RssManager);
    // ASSERT leaves the test on a failed lookup, which keeps the dereferences below from touching
    // an empty result.
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->name, "RssManager Class");
    EXPECT_EQ(manager->progId, "Rss.RssManager.2");
    EXPECT_EQ(manager->versionIndependentProgId, "Rss.RssManager");
    // Both sides are canonicalised so that a symlink or relative spelling of the same file still
    // compares equal.
    EXPECT_EQ(fs::canonical(manager->inprocServer), fs::canonical(FOLIVEX_RSS_LIBRARY));
    EXPECT_EQ(manager->threadingModel, "Both");
    // Looking up the name without a version must lead to the versioned entry, here Rss.OPML to
    // Rss.OPML.2.
    const auto opml = FindClassEntryByProgId("Rss.OPML");
    ASSERT_TRUE(opml);
    EXPECT_EQ(opml->clsid, RssLib::CLSID_OPML);
    EXPECT_EQ(opml->progId, "Rss.OPML.2");
    EXPECT_EQ(opml->threadingModel, "Apartment");

    ASSERT_EQ(CClassRegistry::Instance().UnregisterServerLibrary(FOLIVEX_RSS_LIBRARY), S_OK);
    EXPECT_FALSE(FindClassEntry(RssLib::CLSID_RssManager));
    EXPECT_FALSE(FindClassEntryByProgId("Rss.OPML.2"));
    // Unregistering takes out the entries but leaves the registry file itself in place.
    EXPECT_TRUE(fs::exists(file));
}

TEST(RssLibrary, ServesItsClassesWithTheirIdentities)
{
    TempProgramFolder folder;
    const ScopedEnv registrations("FOLIVEX_CLASS_REGISTRY", (folder.Path() / "classes.reg").c_str());
    ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIVEX_RSS_LIBRARY), S_OK);

    CComPtr<IRssManager> manager;
    ASSERT_EQ(CreateInstance("Rss.RssManager", &manager), S_OK);
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(manager->QueryInterface(&dispatch), S_OK);
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(manager->QueryInterface(&support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IRssManager::kIID), S_OK);
    // S_FALSE is a success code, so only an exact comparison tells "not supported" from S_OK.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IRssFolder::kIID), S_FALSE);
    CComPtr<IRssFolder> notAFolder;
    EXPECT_EQ(manager->QueryInterface(&notAFolder), E_NOINTERFACE);

    CComPtr<IOPML> opml;
    ASSERT_EQ(CreateInstance(RssLib::CLSID_OPML, &opml), S_OK);
    CComPtr<IRssManager> notAManager;
    EXPECT_EQ(opml->QueryInterface(&notAManager), E_NOINTERFACE);

    // One process, no aggregation.
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CClassRegistry::Instance().GetClassObject(RssLib::CLSID_RssManager, IClassFactory::kIID,
                                                        reinterpret_cast<void**>(&factory)),
              S_OK);
    void* aggregated = nullptr;
    // Passing a non-null outer object is what requests aggregation; manager merely fills that
    // role.
    EXPECT_EQ(factory->CreateInstance(manager, IRssManager::kIID, &aggregated), CLASS_E_NOAGGREGATION);

    void* handle = dlopen(FOLIVEX_RSS_LIBRARY, RTLD_NOW);
    ASSERT_TRUE(handle);
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    ASSERT_TRUE(getClassObject);
    void* unknown = nullptr;
    // An interface ID is a well-formed GUID but names no class here, so the lookup must fail and
    // leave the output null.
    EXPECT_EQ(getClassObject(IRssManager::kIID, IClassFactory::kIID, &unknown), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(unknown);
    // Gives back only the reference taken by the dlopen above; the smart pointers still release
    // their objects when the test ends.
    dlclose(handle);
    ASSERT_EQ(CClassRegistry::Instance().UnregisterServerLibrary(FOLIVEX_RSS_LIBRARY), S_OK);
}

} // namespace
