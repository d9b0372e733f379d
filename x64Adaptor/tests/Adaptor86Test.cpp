// CAdaptor86 in this process, with the outside add-in object served by the
// class registry: what it answers without the object or without the
// interface a call needs.

#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "tests/support/TempProgramFolder.h"
#include "x64Adaptor/Adaptor86.h"
#include "x64Adaptor/tests/HostObjects.h"

#include <gtest/gtest.h>

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using namespace WordBridgeTest;

namespace {

// An add-in object with its own interface only: no connection calls, no
// ribbon description.
class CBareFrame final : public CComObjectRoot<IWordBridgeFrame> {
public:
    // The answers here are fixed and read none of the arguments, so a test can pass null controls
    // through the adaptor to this object.
    HRESULT RibbonOnLoad(IDispatch*) override { return S_OK; }
    HRESULT RibbonLoadImage(const std::string&, IRibbonPicture**) override { return S_FALSE; }
    HRESULT OnButtonClicked(IDispatch*) override { return S_OK; }
    // Stores 3 so that a test can tell an answer that came from this object from a count left at
    // its starting 0.
    HRESULT GetComboBoxItemCount(IDispatch*, std::int32_t* count) override { return *count = 3, S_OK; }
    HRESULT GetComboBoxItemLabel(IDispatch*, std::int32_t, std::string*) override { return S_OK; }
    HRESULT GetComboBoxSelectedIndex(IDispatch*, std::int32_t*) override { return S_OK; }
    HRESULT OnComboBoxSelectedChange(IDispatch*, const std::string&, std::int32_t) override { return S_OK; }
};

// Gives each test a class registry file in a temporary folder of its own. folder_ has to stay
// declared before registry_, because members are built in that order and registry_ takes its path
// from folder_.
class Adaptor86Test : public ::testing::Test {
protected:
    Adaptor86Test() : registry_("FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str()) {}
    void TearDown() override
    {
        // The registry object is shared by the whole process. A class left registered here would
        // give the add-in to the test that expects none.
        CClassRegistry::Instance().RevokeClassObject(WordBridge::CLSID_WordBridgeFrame);
        TakeErrorInfo();
    }

    TempProgramFolder folder_;
    ScopedEnv registry_;
};

TEST_F(Adaptor86Test, WithoutTheAddinObjectEveryCallAnswersNotImplemented)
{
    auto adaptor = MakeComObject<CAdaptor86>();
    EXPECT_FALSE(adaptor->HasAddin());
    auto control = MakeComObject<CHostControl>("id", "tag");
    std::int32_t number = 0;
    std::string text;
    CComPtr<IRibbonPicture> picture;
    // The calls run in the order written, so the index printed by the loop below names the call
    // that answered wrongly.
    const HRESULT answers[] = {
        adaptor->RibbonOnLoad(nullptr),
        adaptor->RibbonLoadImage("btnId2", &picture),
        adaptor->OnConnection(MakeComObject<CHostApplication>("16.0").Get(), 1, nullptr, {}),
        adaptor->OnDisconnection(0, {}),
        adaptor->OnAddInsUpdate({}),
        adaptor->OnStartupComplete({}),
        adaptor->OnBeginShutdown({}),
        adaptor->OnButtonClicked(control.Get()),
        adaptor->GetComboBoxItemCount(control.Get(), &number),
        adaptor->GetComboBoxItemLabel(control.Get(), 0, &text),
        adaptor->GetComboBoxSelectedIndex(control.Get(), &number),
        adaptor->OnComboBoxSelectedChange(control.Get(), "x", 0),
        adaptor->GetCustomUI("RibbonX.Document", &text),
    };
    for (std::size_t i = 0; i < std::size(answers); ++i)
        EXPECT_EQ(answers[i], E_NOTIMPL) << "call " << i;
}

TEST_F(Adaptor86Test, AnAddinWithoutTheConnectionOrRibbonInterfaceAnswersNotImplementedForThem)
{
    // Registered before the adaptor is made, so that the add-in is there when HasAddin is asked.
    CClassRegistry::Instance().RegisterCreatableClass<CBareFrame>(WordBridge::CLSID_WordBridgeFrame);
    auto adaptor = MakeComObject<CAdaptor86>();
    ASSERT_TRUE(adaptor->HasAddin());
    std::int32_t count = 0;
    // The count of 3 proves that the call reached CBareFrame and was not answered by the adaptor
    // itself.
    EXPECT_EQ(adaptor->GetComboBoxItemCount(nullptr, &count), S_OK);
    EXPECT_EQ(count, 3);
    std::string xml;
    // CBareFrame implements IWordBridgeFrame alone. These calls need other interfaces, so they
    // answer E_NOTIMPL although an add-in is present.
    EXPECT_EQ(adaptor->GetCustomUI("RibbonX.Document", &xml), E_NOTIMPL);
    EXPECT_EQ(adaptor->OnConnection(nullptr, 1, nullptr, {}), E_NOTIMPL);
    EXPECT_EQ(adaptor->OnBeginShutdown({}), E_NOTIMPL);
}

} // namespace
