#pragma once
// IRssChannel: one feed of the feed database. Every property that is set is
// written to the database at once; the object changes only when that write
// succeeded. The manager hands out one object per channel id, so a change
// made through one reference is seen through all others.

#include "Platform/ComBase.h"

#include <cstdint>
#include <string>

struct IRssFolder;
struct IRssItemCollection;

struct IRssChannel : IDispatch {
    static constexpr IID kIID = GuidLiteral("{EFEF006A-4C15-480B-9240-EC70DBC62FD1}");

    virtual HRESULT get_ID(ULONG* pVal) = 0;
    // The folder that holds the channel; S_FALSE and null when it has none
    // (deleted) or its folder cannot be loaded.
    virtual HRESULT get_Parent(IRssFolder** pVal) = 0;
    // Moves the channel into another folder of the same manager; the name is
    // not checked against the channels there. E_INVALIDARG for null or a
    // foreign folder.
    virtual HRESULT put_Parent(IRssFolder* newVal) = 0;
    virtual HRESULT get_Name(std::string* pVal) = 0;
    // Renames: E_INVALIDARG for an empty name, RssLib::RSS_E_DUPLICATE when
    // another channel of the folder has that name.
    virtual HRESULT put_Name(const std::string& newVal) = 0;
    virtual HRESULT get_Order(std::int32_t* pVal) = 0;
    virtual HRESULT put_Order(std::int32_t newVal) = 0;
    // Time of the last completed download, a local OLE date (0 never).
    virtual HRESULT get_LastDownTime(double* pVal) = 0;
    virtual HRESULT put_LastDownTime(double newVal) = 0;
    // Minutes between automatic downloads; 0 means none.
    virtual HRESULT get_IntervalTime(ULONG* pVal) = 0;
    virtual HRESULT put_IntervalTime(ULONG newVal) = 0;
    // How many of the newest items a download keeps; 0 means no limit.
    virtual HRESULT get_ItemMax(ULONG* pVal) = 0;
    virtual HRESULT put_ItemMax(ULONG newVal) = 0;
    // The feed's address. Setting it does not check the other channels.
    virtual HRESULT get_RssUrl(std::string* pVal) = 0;
    virtual HRESULT put_RssUrl(const std::string& newVal) = 0;
    virtual HRESULT get_HtmlUrl(std::string* pVal) = 0;
    virtual HRESULT put_HtmlUrl(const std::string& newVal) = 0;
    virtual HRESULT get_Description(std::string* pVal) = 0;
    virtual HRESULT put_Description(const std::string& newVal) = 0;
    // The channel's items, newest download first.
    virtual HRESULT get_Items(IRssItemCollection** pVal) = 0;
    // Deletes the channel with its items in one transaction; the object
    // keeps its values and has no folder afterwards.
    virtual HRESULT Delete() = 0;
    // Number of items, and of items not yet read (state 0).
    virtual HRESULT get_ItemCount(std::int32_t* pVal) = 0;
    virtual HRESULT get_NewCount(std::int32_t* pVal) = 0;
    // Why the last download of this session stored nothing (the address,
    // the transfer or the feed was refused), as the trace log has it; empty
    // when it was read or none ran.
    virtual HRESULT get_FetchRefusal(std::string* pVal) = 0;
};
