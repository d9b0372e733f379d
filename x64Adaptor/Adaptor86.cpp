/*
 * Passes the word processor's calls on to an add-in object made in the same process. The
 * constructor makes that object once and keeps it in addin_, which nothing here changes
 * afterwards, so each later call only tests it for null. Ribbon and combo box calls go through
 * ToAddin straight to the object; the life-cycle calls go through ToExtensibility, and GetCustomUI
 * asks for its own interface in the same way. Guarded wraps each of these paths, creation
 * included.
 */
#include "x64Adaptor/Adaptor86.h"

#include "Platform/ClassRegistry.h"

#include <exception>

namespace {

// The outside object is not ours: whatever it throws stops here, as a
// failure of the call, and never unwinds into the bus.
template<class Call>
HRESULT Guarded(Call call)
{
    try {
        return call();
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

// Creation fills a local pointer and addin_ is set only on success, so a failure HRESULT and an
// exception (E_FAIL from Guarded) both leave addin_ null.
CAdaptor86::CAdaptor86()
{
    CComPtr<IWordBridgeFrame> addin;
    const HRESULT hr = Guarded([&] {
        return CClassRegistry::Instance().CreateInstance(WordBridge::CLSID_WordBridgeFrame, IWordBridgeFrame::kIID,
                                                         reinterpret_cast<void**>(&addin));
    });
    // Creation succeeds either way: without the add-in object every call
    // answers E_NOTIMPL.
    if (SUCCEEDED(hr))
        addin_ = std::move(addin);
    TakeErrorInfo();
}

// Hands the add-in object itself to call, for methods IWordBridgeFrame declares; no interface has
// to be asked for first.
template<class Call>
HRESULT CAdaptor86::ToAddin(Call call)
{
    if (!addin_)
        return E_NOTIMPL;
    return Guarded([&] { return call(*addin_); });
}

// Asks for the interface anew on each call, inside Guarded, so a throwing QueryInterface also ends
// as E_FAIL. The local pointer holds its reference until call has returned.
template<class Call>
HRESULT CAdaptor86::ToExtensibility(Call call)
{
    if (!addin_)
        return E_NOTIMPL;
    return Guarded([&]() -> HRESULT {
        CComPtr<_IDTExtensibility2> extensibility;
        // Any failure of the question, not only E_NOINTERFACE, means the
        // object cannot take the call.
        if (FAILED(addin_->QueryInterface(&extensibility)) || !extensibility)
            return E_NOTIMPL;
        return call(*extensibility);
    });
}

HRESULT CAdaptor86::RibbonOnLoad(IDispatch* ribbon)
{
    return ToAddin([&](IWordBridgeFrame& addin) { return addin.RibbonOnLoad(ribbon); });
}

HRESULT CAdaptor86::RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage)
{
    return ToAddin([&](IWordBridgeFrame& addin) { return addin.RibbonLoadImage(bstrTag, pImage); });
}

// An add-in object without _IDTExtensibility2 answers E_NOTIMPL here, while ribbon calls still
// reach it.
HRESULT CAdaptor86::OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch* AddInInst,
                                 const WordBridge::CustomArray& custom)
{
    return ToExtensibility([&](_IDTExtensibility2& addin) {
        return addin.OnConnection(Application, ConnectMode, AddInInst, custom);
    });
}

HRESULT CAdaptor86::OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray& custom)
{
    return ToExtensibility([&](_IDTExtensibility2& addin) { return addin.OnDisconnection(RemoveMode, custom); });
}

HRESULT CAdaptor86::OnAddInsUpdate(const WordBridge::CustomArray& custom)
{
    return ToExtensibility([&](_IDTExtensibility2& addin) { return addin.OnAddInsUpdate(custom); });
}

HRESULT CAdaptor86::OnStartupComplete(const WordBridge::CustomArray& custom)
{
    return ToExtensibility([&](_IDTExtensibility2& addin) { return addin.OnStartupComplete(custom); });
}

HRESULT CAdaptor86::OnBeginShutdown(const WordBridge::CustomArray& custom)
{
    return ToExtensibility([&](_IDTExtensibility2& addin) { return addin.OnBeginShutdown(custom); });
}

HRESULT CAdaptor86::OnButtonClicked(IDispatch* pControl)
{
    return ToAddin([&](IWordBridgeFrame& addin) { return addin.OnButtonClicked(pControl); });
}

// Out pointers go on as they come: on E_NOTIMPL nothing has been written to *pCount, so callers
// must look at the result first.
HRESULT CAdaptor86::GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount)
{
    return ToAddin([&](IWordBridgeFrame& addin) { return addin.GetComboBoxItemCount(pControl, pCount); });
}

HRESULT CAdaptor86::GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel)
{
    return ToAddin([&](IWordBridgeFrame& addin) { return addin.GetComboBoxItemLabel(pControl, nIndex, pLabel); });
}

HRESULT CAdaptor86::GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex)
{
    return ToAddin([&](IWordBridgeFrame& addin) { return addin.GetComboBoxSelectedIndex(pControl, pIndex); });
}

HRESULT CAdaptor86::OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId,
                                             std::int32_t nIndex)
{
    return ToAddin(
        [&](IWordBridgeFrame& addin) { return addin.OnComboBoxSelectedChange(pControl, selectedId, nIndex); });
}

// Written out because ToExtensibility is tied to _IDTExtensibility2; the steps are the same with
// IRibbonExtensibility.
HRESULT CAdaptor86::GetCustomUI(const std::string& RibbonID, std::string* RibbonXml)
{
    if (!addin_)
        return E_NOTIMPL;
    return Guarded([&]() -> HRESULT {
        CComPtr<IRibbonExtensibility> ribbon;
        if (FAILED(addin_->QueryInterface(&ribbon)) || !ribbon)
            return E_NOTIMPL;
        return ribbon->GetCustomUI(RibbonID, RibbonXml);
    });
}
