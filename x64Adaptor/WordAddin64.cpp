#include "x64Adaptor/WordAddin64.h"

#include "Platform/ClassRegistry.h"
#include "x64Adaptor/Adaptor86Proxy.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <limits>

std::atomic<long> CWordAddin64::live_{0};

namespace {

std::filesystem::path LibraryFolder()
{
    return std::filesystem::path(ModulePathOf(reinterpret_cast<const void*>(&CWordAddin64::MajorVersion))).parent_path();
}

} // namespace

CWordAddin64::CWordAddin64()
{
    ++live_;
    // Creation never fails because of the forwarder: without it the add-in
    // loads and shows no ribbon.
    try {
        forwarder_ = ConnectAdaptor86();
    } catch (...) {
        forwarder_ = nullptr;
    }
    imageFolder_ = LibraryFolder() / "image" / ImageFolderName(majorVersion_);
}

CWordAddin64::~CWordAddin64()
{
    forwarder_ = nullptr;
    --live_;
}

int CWordAddin64::MajorVersion(std::string_view version)
{
    std::size_t pos = 0;
    while (pos < version.size() && (version[pos] == ' ' || version[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < version.size() && (version[pos] == '-' || version[pos] == '+'))
        negative = version[pos++] == '-';
    if (pos >= version.size() || version[pos] < '0' || version[pos] > '9')
        return 12;
    long long value = 0;
    for (; pos < version.size() && version[pos] >= '0' && version[pos] <= '9'; ++pos)
        value = std::min<long long>(value * 10 + (version[pos] - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(negative ? -value : value);
}

const char* CWordAddin64::ImageFolderName(int majorVersion) { return majorVersion < 15 ? "wd" : "wd15"; }

template<class Call>
HRESULT CWordAddin64::Forward(HRESULT without, Call call)
{
    if (!forwarder_)
        return without;
    try {
        return call(*forwarder_);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CWordAddin64::OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch* AddInInst,
                                   const WordBridge::CustomArray& custom)
{
    majorVersion_ = 12;
    std::string version;
    if (CComPtr<IWordApplication> application; Application && SUCCEEDED(Application->QueryInterface(&application)) &&
                                               application && SUCCEEDED(application->get_Version(&version)))
        majorVersion_ = MajorVersion(version);
    imageFolder_ = LibraryFolder() / "image" / ImageFolderName(majorVersion_);
    return Forward(S_OK, [&](IAdaptor86& forwarder) {
        return forwarder.OnConnection(Application, ConnectMode, AddInInst, custom);
    });
}

HRESULT CWordAddin64::OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray& custom)
{
    return Forward(S_OK, [&](IAdaptor86& forwarder) { return forwarder.OnDisconnection(RemoveMode, custom); });
}

HRESULT CWordAddin64::OnAddInsUpdate(const WordBridge::CustomArray& custom)
{
    return Forward(S_OK, [&](IAdaptor86& forwarder) { return forwarder.OnAddInsUpdate(custom); });
}

HRESULT CWordAddin64::OnStartupComplete(const WordBridge::CustomArray& custom)
{
    return Forward(S_OK, [&](IAdaptor86& forwarder) { return forwarder.OnStartupComplete(custom); });
}

HRESULT CWordAddin64::OnBeginShutdown(const WordBridge::CustomArray& custom)
{
    return Forward(S_OK, [&](IAdaptor86& forwarder) { return forwarder.OnBeginShutdown(custom); });
}

HRESULT CWordAddin64::GetCustomUI(const std::string& RibbonID, std::string* RibbonXml)
{
    return Forward(E_NOTIMPL, [&](IAdaptor86& forwarder) -> HRESULT {
        CComPtr<IRibbonExtensibility> ribbon;
        if (FAILED(forwarder.QueryInterface(&ribbon)) || !ribbon)
            return E_NOTIMPL;
        return ribbon->GetCustomUI(RibbonID, RibbonXml);
    });
}

HRESULT CWordAddin64::RibbonOnLoad(IDispatch* ribbon)
{
    return Forward(E_NOTIMPL, [&](IAdaptor86& forwarder) { return forwarder.RibbonOnLoad(ribbon); });
}

HRESULT CWordAddin64::OnButtonClicked(IDispatch* pControl)
{
    return Forward(E_NOTIMPL, [&](IAdaptor86& forwarder) { return forwarder.OnButtonClicked(pControl); });
}

HRESULT CWordAddin64::GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount)
{
    return Forward(E_NOTIMPL, [&](IAdaptor86& forwarder) { return forwarder.GetComboBoxItemCount(pControl, pCount); });
}

HRESULT CWordAddin64::GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel)
{
    return Forward(E_NOTIMPL,
                   [&](IAdaptor86& forwarder) { return forwarder.GetComboBoxItemLabel(pControl, nIndex, pLabel); });
}

HRESULT CWordAddin64::GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex)
{
    return Forward(E_NOTIMPL,
                   [&](IAdaptor86& forwarder) { return forwarder.GetComboBoxSelectedIndex(pControl, pIndex); });
}

HRESULT CWordAddin64::OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId,
                                               std::int32_t nIndex)
{
    return Forward(E_NOTIMPL, [&](IAdaptor86& forwarder) {
        return forwarder.OnComboBoxSelectedChange(pControl, selectedId, nIndex);
    });
}

HRESULT CWordAddin64::RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage)
{
    if (!pImage)
        return E_POINTER;
    *pImage = nullptr;
    if (!images_.Load(imageFolder_)) {
        ShowMissingFiles();
        return E_FAIL;
    }
    return images_.Cut(bstrTag, pImage);
}

void CWordAddin64::ShowMissingFiles() const
{
    const std::string text = std::string(".\\image\\") + ImageFolderName(majorVersion_) + " 目录缺少文件。";
    // The box needs the host's windows; a host without them (a test caller,
    // a console) gets the text on its error output.
    if (wxTheApp && wxTheApp->IsGUI())
        wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8("缺少文件"), wxOK | wxICON_ERROR,
                     wxTheApp->GetTopWindow());
    else
        std::fprintf(stderr, "缺少文件: %s\n", text.c_str());
}
