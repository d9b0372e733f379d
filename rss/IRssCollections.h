#pragma once
// The collections the feed engine hands out: the folders, channels, items
// and outlines a property returned, as they were when it was read.
//
// A collection is filled once and never follows later changes: an element
// deleted afterwards stays in it. Indexes start at 0.
//
//   get_Count: E_POINTER for a null count.
//   get_Item:  E_POINTER for a null item; E_INVALIDARG for an index below
//              0 or not below the count; else the element with a reference
//              of its own.

#include "Platform/ComBase.h"

#include <cstdint>

struct IRssFolder;
struct IRssChannel;
struct IRssItem;
struct IOutline;

struct IRssFolderCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{9B0E8884-8123-4F98-9A40-A4E073F5C392}");

    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    virtual HRESULT get_Item(std::int32_t lIndex, IRssFolder** pVal) = 0;
};

struct IRssChannelCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{FDD9554D-E601-4FC3-9340-E48DF86E40B1}");

    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    virtual HRESULT get_Item(std::int32_t lIndex, IRssChannel** pVal) = 0;
};

struct IRssItemCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{01D61CA3-FEAE-418F-8140-4214FCA65FCF}");

    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    virtual HRESULT get_Item(std::int32_t lIndex, IRssItem** pVal) = 0;
};

struct IOutlineCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{555A01FF-524E-4ED2-A340-E323E9E55F4F}");

    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    virtual HRESULT get_Item(std::int32_t lIndex, IOutline** pVal) = 0;
};
