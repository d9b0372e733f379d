#pragma once
// The interfaces of the word-processor bridge, shared by the 64-bit add-in
// (WordBridge64), the forwarder server (WordBridge86) and the outside add-in
// object that the server runs (WordBridgeFrame).
//
// The word processor's own objects appear only as far as the bridge passes
// them on: the application (its version text), the ribbon (invalidation) and
// a ribbon control (its id and tag). They travel as IDispatch, as the word
// processor hands them over; the receiver asks for the interface it needs.
// The add-in instance argument is always null, and the `custom` arrays of the
// connection calls carry nothing.

#include "Platform/ComBase.h"
#include "Platform/ComObject.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WordBridge {

// Ids that registrations and the word processor keep: they cannot change.
inline constexpr CLSID CLSID_WordAddin64 = GuidLiteral("{59B946A3-E66C-4B56-93FE-C5B6334A6C5A}");
inline constexpr CLSID CLSID_Adaptor86 = GuidLiteral("{241E6413-7C69-480D-BE95-7B4111FA6F02}");
// The outside add-in object that WordBridge86 runs in its process.
inline constexpr CLSID CLSID_WordBridgeFrame = GuidLiteral("{A01F8520-5A15-4E5B-B3D1-4B1CBED5B794}");

inline constexpr const char* kWordAddin64ProgId = "WordBridge64.WordAddin64.1";
inline constexpr const char* kWordAddin64IndependentProgId = "WordBridge64.WordAddin64";

using CustomArray = std::vector<Variant>;

} // namespace WordBridge

// --- The word processor's objects, in their least form (ids of this
// program's own: only the bridge and its test callers use them).

struct IWordApplication : IDispatch {
    static constexpr IID kIID = GuidLiteral("{6F8C1A52-3D1E-4C2B-9E5A-0B7F2C4D1E01}");
    virtual HRESULT get_Version(std::string* version) = 0;
};

struct IRibbonUI : IDispatch {
    static constexpr IID kIID = GuidLiteral("{6F8C1A52-3D1E-4C2B-9E5A-0B7F2C4D1E02}");
    virtual HRESULT Invalidate() = 0;
    virtual HRESULT InvalidateControl(const std::string& controlId) = 0;
};

struct IRibbonControl : IDispatch {
    static constexpr IID kIID = GuidLiteral("{6F8C1A52-3D1E-4C2B-9E5A-0B7F2C4D1E03}");
    virtual HRESULT get_Id(std::string* id) = 0;
    virtual HRESULT get_Tag(std::string* tag) = 0;
};

// A ribbon picture: width x height pixels, four bytes each (red, green,
// blue, alpha), row by row from the top.
struct IRibbonPicture : IUnknown {
    static constexpr IID kIID = GuidLiteral("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");
    virtual HRESULT get_Width(std::int32_t* width) = 0;
    virtual HRESULT get_Height(std::int32_t* height) = 0;
    virtual HRESULT get_Pixels(std::vector<std::uint8_t>* rgba) = 0;
};

class CRibbonPicture final : public CComObjectRoot<IRibbonPicture> {
public:
    CRibbonPicture(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgba)
        : width_(width), height_(height), rgba_(std::move(rgba))
    {
    }

    HRESULT get_Width(std::int32_t* width) override { return width ? (*width = width_, S_OK) : E_POINTER; }
    HRESULT get_Height(std::int32_t* height) override { return height ? (*height = height_, S_OK) : E_POINTER; }
    HRESULT get_Pixels(std::vector<std::uint8_t>* rgba) override { return rgba ? (*rgba = rgba_, S_OK) : E_POINTER; }

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint8_t> rgba_;
};

// --- The word processor's add-in interfaces.

// The connection calls every add-in receives.
struct _IDTExtensibility2 : IDispatch {
    static constexpr IID kIID = GuidLiteral("{B65AD801-ABAF-11D0-BB8B-00A0C90F2744}");
    virtual HRESULT OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch* AddInInst,
                                 const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnAddInsUpdate(const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnStartupComplete(const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnBeginShutdown(const WordBridge::CustomArray& custom) = 0;
};

// The ribbon description an add-in supplies.
struct IRibbonExtensibility : IDispatch {
    static constexpr IID kIID = GuidLiteral("{000C0396-0000-0000-C000-000000000046}");
    virtual HRESULT GetCustomUI(const std::string& RibbonID, std::string* RibbonXml) = 0;
};

// The ribbon callbacks, in the same order and with the same arguments in the
// 64-bit add-in and in the outside add-in object.
#define WORDBRIDGE_RIBBON_CALLBACKS                                                                            \
    virtual HRESULT RibbonOnLoad(IDispatch* ribbon) = 0;                                                       \
    virtual HRESULT RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage) = 0;                  \
    virtual HRESULT OnButtonClicked(IDispatch* pControl) = 0;                                                  \
    virtual HRESULT GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount) = 0;                       \
    virtual HRESULT GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel) = 0;   \
    virtual HRESULT GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex) = 0;                   \
    virtual HRESULT OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId,               \
                                             std::int32_t nIndex) = 0;

struct IWordAddin64 : IDispatch {
    static constexpr IID kIID = GuidLiteral("{F38A6322-BFBB-46CA-8640-03414E358F2C}");
    WORDBRIDGE_RIBBON_CALLBACKS
};

// The outside add-in object's own interface.
struct IWordBridgeFrame : IDispatch {
    static constexpr IID kIID = GuidLiteral("{CD785539-D7EF-4049-BD10-06F34916DBC3}");
    WORDBRIDGE_RIBBON_CALLBACKS
};

// What WordBridge86's Adaptor86 offers: every connection call and ribbon
// callback, in this order.
struct IAdaptor86 : IDispatch {
    static constexpr IID kIID = GuidLiteral("{3B1FE1DC-3415-45DC-AC40-0C389D9B917E}");
    virtual HRESULT RibbonOnLoad(IDispatch* ribbon) = 0;
    virtual HRESULT RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage) = 0;
    virtual HRESULT OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch* AddInInst,
                                 const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnAddInsUpdate(const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnStartupComplete(const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnBeginShutdown(const WordBridge::CustomArray& custom) = 0;
    virtual HRESULT OnButtonClicked(IDispatch* pControl) = 0;
    virtual HRESULT GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount) = 0;
    virtual HRESULT GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel) = 0;
    virtual HRESULT GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex) = 0;
    virtual HRESULT OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId,
                                             std::int32_t nIndex) = 0;
};
