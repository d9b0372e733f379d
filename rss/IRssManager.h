#pragma once
// IRssManager: the entry to one feed database (class RssManager,
// RssLib::CLSID_RssManager, ProgID "Rss.RssManager"). It is opened once,
// lists the top-level folders, adds folders, finds items by id and owns the
// download manager. The objects it hands out need it alive: the client keeps
// the manager for as long as it uses any of them.
//
//   CComPtr<IRssManager> rss;
//   CreateInstance(RssLib::CLSID_RssManager, &rss);
//   rss->Open(programFolder / "DB" / "RssTab.fvr");
//
// Failures publish their description as the thread's error info, except
// RssLib::RSS_E_DUPLICATE, which carries none.

#include "Platform/ComBase.h"
#include "rss/IRssChannel.h"
#include "rss/IRssCollections.h"
#include "rss/IRssDownManager.h"
#include "rss/IRssFolder.h"
#include "rss/IRssItem.h"
#include "rss/RssLib.h"

#include <string>

struct IRssManager : IDispatch {
    static constexpr IID kIID = GuidLiteral("{A500407A-0125-4A14-9340-AC0A31660053}");

    // Opens the feed database file. E_FAIL (with the reason as error info)
    // when the file cannot be opened, and for a second Open of the same
    // manager: a manager that failed cannot be opened again.
    virtual HRESULT Open(const std::string& strFileName) = 0;
    // The folders at the top level, in order.
    virtual HRESULT get_RootFolders(IRssFolderCollection** pVal) = 0;
    // Adds a top-level folder: E_INVALIDARG for an empty name,
    // RSS_E_DUPLICATE when a top-level folder has that name.
    virtual HRESULT AddFolder(const std::string& strName, IRssFolder** ppFolder) = 0;
    // The download manager; S_FALSE with *pVal untouched while it has none.
    virtual HRESULT get_DownManager(IRssDownManager** pVal) = 0;
    // A new item object for the item id; S_FALSE and null when there is no
    // such item.
    virtual HRESULT GetRssItem(ULONG dwID, IRssItem** ppRssItem) = 0;
};
