#pragma once
// CWordAddin64: the add-in object that a 64-bit word processor loads. It
// hands every connection call and ribbon callback to an Adaptor86 object in
// WordBridge86 (the forwarder), and answers two things itself: the word
// processor's version, read when it is connected, chooses the picture
// folder beside this library ("image/wd" below 15, "image/wd15" from 15 on);
// RibbonLoadImage cuts the pictures from that folder's two strips.
//
// Without a forwarder the connection calls answer S_OK, so the add-in loads
// and shows no ribbon, and GetCustomUI and the callbacks answer E_NOTIMPL.
// A forwarded failure is returned, never thrown.

#include "Platform/ComPtr.h"
#include "x64Adaptor/RibbonImages.h"
#include "x64Adaptor/WordBridgeInterfaces.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

class CWordAddin64 final : public CComObjectRoot<IWordAddin64, _IDTExtensibility2, IRibbonExtensibility> {
public:
    CWordAddin64();
    ~CWordAddin64() override;

    // Objects alive in this process (for DllCanUnloadNow).
    static long LiveObjects() { return live_.load(); }

    // The leading integer of the version text; 12 when there is none.
    static int MajorVersion(std::string_view version);
    // The picture folder's name for a major version.
    static const char* ImageFolderName(int majorVersion);

    bool HasForwarder() const { return forwarder_ != nullptr; }
    const std::filesystem::path& ImageFolder() const { return imageFolder_; }

    // IWordAddin64
    HRESULT RibbonOnLoad(IDispatch* ribbon) override;
    HRESULT RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage) override;
    HRESULT OnButtonClicked(IDispatch* pControl) override;
    HRESULT GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount) override;
    HRESULT GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel) override;
    HRESULT GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex) override;
    HRESULT OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId,
                                     std::int32_t nIndex) override;

    // _IDTExtensibility2
    HRESULT OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch* AddInInst,
                         const WordBridge::CustomArray& custom) override;
    HRESULT OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray& custom) override;
    HRESULT OnAddInsUpdate(const WordBridge::CustomArray& custom) override;
    HRESULT OnStartupComplete(const WordBridge::CustomArray& custom) override;
    HRESULT OnBeginShutdown(const WordBridge::CustomArray& custom) override;

    // IRibbonExtensibility
    HRESULT GetCustomUI(const std::string& RibbonID, std::string* RibbonXml) override;

private:
    template<class Call>
    HRESULT Forward(HRESULT without, Call call);
    void ShowMissingFiles() const;

    static std::atomic<long> live_;

    CComPtr<IAdaptor86> forwarder_;
    int majorVersion_ = 12;
    std::filesystem::path imageFolder_;
    CRibbonImages images_;
};
