#pragma once
// IRssFolder: one feed folder. Folder names are unique among the children
// of one parent, channel names within their folder and feed addresses over
// the whole database; a name or address that breaks this is refused with
// RssLib::RSS_E_DUPLICATE and nothing is written. The manager hands out one
// object per folder id.

#include "Platform/ComBase.h"

#include <cstdint>
#include <string>

struct IRssChannel;
struct IRssFolderCollection;
struct IRssChannelCollection;

struct IRssFolder : IDispatch {
    static constexpr IID kIID = GuidLiteral("{1F6749DA-9DF5-492A-9A40-5D417E6EB5D3}");

    virtual HRESULT get_ID(ULONG* pVal) = 0;
    // S_FALSE and null for a top-level folder, a deleted one, or when the
    // parent row cannot be loaded.
    virtual HRESULT get_Parent(IRssFolder** pVal) = 0;
    // Moves the folder under another folder of the same manager. Null, a
    // foreign folder, the folder itself and any folder below it are refused
    // with E_INVALIDARG.
    virtual HRESULT put_Parent(IRssFolder* newVal) = 0;
    virtual HRESULT get_Name(std::string* pVal) = 0;
    // E_INVALIDARG for an empty name; RSS_E_DUPLICATE for a sibling's name.
    virtual HRESULT put_Name(const std::string& newVal) = 0;
    virtual HRESULT get_Order(std::int32_t* pVal) = 0;
    // The client decides all order numbers; siblings are not renumbered.
    virtual HRESULT put_Order(std::int32_t newVal) = 0;
    // Read afresh at each call, in order.
    virtual HRESULT get_ChildFolders(IRssFolderCollection** pVal) = 0;
    virtual HRESULT get_Channels(IRssChannelCollection** pVal) = 0;
    virtual HRESULT AddFolder(const std::string& strName, IRssFolder** ppFolder) = 0;
    // Deletes the folder with every folder below it, their channels and the
    // channels' items, in one transaction.
    virtual HRESULT Delete() = 0;
    // Adds a channel; RSS_E_DUPLICATE when the folder has a channel of that
    // name or any channel has that address.
    virtual HRESULT AppendChannel(const std::string& strName, const std::string& strUrl,
                                  IRssChannel** ppChannel) = 0;
};
