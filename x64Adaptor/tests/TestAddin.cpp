// A stand-in for the outside add-in object, registered by the tests under
// its CLSID. It answers from its arguments so that a test can see what
// arrived: the control's id and tag, the application's version, the index.
// It writes one line per call to the file named by WORDBRIDGE_TEST_ADDIN_LOG.
// A control tagged "fail" gets a failure back, one tagged "throw" an
// exception, one tagged "invalidate" makes it invalidate that control
// through the ribbon it was given at RibbonOnLoad.

#include "Platform/ClassFactory.h"
#include "Platform/ClassRegistry.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// The high bit is set, so FAILED is true for this value. A tag of "fail" selects it in two of the
// handlers, and OnBeginShutdown returns it on every call.
constexpr HRESULT kAddinFailure = MakeHResult(0x80040201);

// The stream is a temporary that opens in append mode and closes at the end of the statement, so a
// line is handed over before the handler goes on. With the variable unset, nothing is written.
void Log(const std::string& line)
{
    if (const char* path = std::getenv("WORDBRIDGE_TEST_ADDIN_LOG"))
        std::ofstream(path, std::ios::app) << line << '\n';
}

std::string IdAndTag(IDispatch* control)
{
    CComPtr<IRibbonControl> ribbonControl;
    // A null control and one that does not offer IRibbonControl both give "none", which has no
    // slash.
    if (!control || FAILED(control->QueryInterface(&ribbonControl)))
        return "none";
    // The getters' results are ignored, so a "?" in the log means that a getter left its string
    // alone.
    std::string id = "?", tag = "?";
    ribbonControl->get_Id(&id);
    ribbonControl->get_Tag(&tag);
    return id + "/" + tag;
}

std::string TagOf(IDispatch* control)
{
    const std::string both = IdAndTag(control);
    // The first slash splits the text, so ids must not contain one. For "none", find gives npos,
    // and npos + 1 wraps to 0, so the whole word comes back as the tag.
    return both.substr(both.find('/') + 1);
}

// One object serves all three interfaces. The only state it keeps between calls is ribbon_; its
// answers otherwise come from the arguments or are fixed.
class CTestAddin final : public CComObjectRoot<IWordBridgeFrame, _IDTExtensibility2, IRibbonExtensibility> {
public:
    HRESULT RibbonOnLoad(IDispatch* ribbon) override
    {
        // Dropping the old pointer first means that a null ribbon or a failed query leaves ribbon_
        // empty and logs "none".
        ribbon_ = nullptr;
        if (ribbon)
            ribbon->QueryInterface(&ribbon_);
        Log(std::string("RibbonOnLoad|") + (ribbon_ ? "ribbon" : "none"));
        return S_OK;
    }
    HRESULT RibbonLoadImage(const std::string& tag, IRibbonPicture** image) override
    {
        Log("RibbonLoadImage|" + tag);
        // S_FALSE still counts as success, and image is left unwritten. For other tags, Detach
        // passes the picture's reference to the caller, who must release it.
        if (tag == "none")
            return S_FALSE;
        *image = MakeComObject<CRibbonPicture>(2, 1, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}).Detach();
        return S_OK;
    }
    HRESULT OnButtonClicked(IDispatch* control) override
    {
        const std::string both = IdAndTag(control);
        // Logged before the tag is acted on, so calls that fail or throw leave a line too.
        Log("OnButtonClicked|" + both);
        const std::string tag = TagOf(control);
        if (tag == "fail")
            return kAddinFailure;
        if (tag == "throw")
            throw std::runtime_error("the add-in failed");
        // For "btn/invalidate" the ribbon receives "btn", and its result becomes this call's
        // result. Without a ribbon the click simply succeeds.
        if (tag == "invalidate" && ribbon_)
            return ribbon_->InvalidateControl(both.substr(0, both.find('/')));
        return S_OK;
    }
    // The count is the length of the id and tag text, so "cb/x" gives 4.
    HRESULT GetComboBoxItemCount(IDispatch* control, std::int32_t* count) override
    {
        Log("GetComboBoxItemCount|" + IdAndTag(control));
        *count = static_cast<std::int32_t>(IdAndTag(control).size());
        // The count is already written here, so a "fail" tag returns both a value and a failure
        // code.
        return TagOf(control) == "fail" ? kAddinFailure : S_OK;
    }
    HRESULT GetComboBoxItemLabel(IDispatch* control, std::int32_t index, std::string* label) override
    {
        Log("GetComboBoxItemLabel|" + IdAndTag(control) + "|" + std::to_string(index));
        *label = IdAndTag(control) + "#" + std::to_string(index);
        return S_OK;
    }
    HRESULT GetComboBoxSelectedIndex(IDispatch* control, std::int32_t* index) override
    {
        Log("GetComboBoxSelectedIndex|" + IdAndTag(control));
        *index = 7;
        return S_OK;
    }
    HRESULT OnComboBoxSelectedChange(IDispatch* control, const std::string& selectedId, std::int32_t index) override
    {
        Log("OnComboBoxSelectedChange|" + IdAndTag(control) + "|" + selectedId + "|" + std::to_string(index));
        return S_OK;
    }

    HRESULT OnConnection(IDispatch* application, std::int32_t mode, IDispatch* instance,
                         const WordBridge::CustomArray& custom) override
    {
        std::string version = "none";
        // The query is skipped for a null application, and app is released when the if statement
        // ends, so no reference to the application is kept.
        if (CComPtr<IWordApplication> app; application && SUCCEEDED(application->QueryInterface(&app)))
            app->get_Version(&version);
        Log("OnConnection|" + version + "|" + std::to_string(mode) + "|" + (instance ? "instance" : "null") + "|" +
            std::to_string(custom.size()));
        return S_OK;
    }
    HRESULT OnDisconnection(std::int32_t mode, const WordBridge::CustomArray&) override
    {
        // From here on, an "invalidate" click does nothing until RibbonOnLoad supplies a ribbon
        // again.
        ribbon_ = nullptr;
        Log("OnDisconnection|" + std::to_string(mode));
        return S_OK;
    }
    HRESULT OnAddInsUpdate(const WordBridge::CustomArray&) override
    {
        Log("OnAddInsUpdate");
        return S_OK;
    }
    HRESULT OnStartupComplete(const WordBridge::CustomArray&) override
    {
        Log("OnStartupComplete");
        // A success other than S_OK must come back as it is.
        return S_FALSE;
    }
    // No control is passed whose tag could choose the outcome, so this event fails
    // unconditionally.
    HRESULT OnBeginShutdown(const WordBridge::CustomArray&) override
    {
        Log("OnBeginShutdown");
        return kAddinFailure;
    }
    HRESULT GetCustomUI(const std::string& ribbonId, std::string* xml) override
    {
        Log("GetCustomUI|" + ribbonId);
        *xml = "<customUI id=\"" + ribbonId + "\"/>";
        return S_OK;
    }

private:
    CComPtr<IRibbonUI> ribbon_;
};

} // namespace

COM_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != WordBridge::CLSID_WordBridgeFrame)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The temporary pointer holds the factory during the query. On success the caller owns its own
    // reference; if iid is not supported, the factory goes away with the temporary.
    return MakeComObject<CClassFactory<CTestAddin>>()->QueryInterface(iid, object);
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    ClassEntry entry;
    entry.clsid = WordBridge::CLSID_WordBridgeFrame;
    entry.name = "WordBridgeFrame test add-in";
    // The address of a function in this library identifies the module whose path is registered.
    entry.inprocServer = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    return RegisterClassEntry(entry);
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer() { return UnregisterClassEntry(WordBridge::CLSID_WordBridgeFrame); }
