#pragma once
// CAdaptor86: the object WordBridge86 serves, one per run of the word
// processor. It makes the outside add-in object (WordBridgeFrame's, found
// through the class registry) in this process and hands every call to it
// unchanged; without that object, or without the interface a call needs,
// the answer is E_NOTIMPL. The add-in object's failures come back as they
// are; one that throws answers E_FAIL.

#include "Platform/ComPtr.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

class CAdaptor86 final : public CComObjectRoot<IAdaptor86, IRibbonExtensibility> {
public:
    CAdaptor86();

    // Whether the add-in object was made.
    bool HasAddin() const { return addin_ != nullptr; }

    HRESULT RibbonOnLoad(IDispatch* ribbon) override;
    HRESULT RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage) override;
    HRESULT OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch* AddInInst,
                         const WordBridge::CustomArray& custom) override;
    HRESULT OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray& custom) override;
    HRESULT OnAddInsUpdate(const WordBridge::CustomArray& custom) override;
    HRESULT OnStartupComplete(const WordBridge::CustomArray& custom) override;
    HRESULT OnBeginShutdown(const WordBridge::CustomArray& custom) override;
    HRESULT OnButtonClicked(IDispatch* pControl) override;
    HRESULT GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount) override;
    HRESULT GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel) override;
    HRESULT GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex) override;
    HRESULT OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId,
                                     std::int32_t nIndex) override;

    HRESULT GetCustomUI(const std::string& RibbonID, std::string* RibbonXml) override;

private:
    template<class Call>
    HRESULT ToAddin(Call call);
    template<class Call>
    HRESULT ToExtensibility(Call call);

    CComPtr<IWordBridgeFrame> addin_;
};
