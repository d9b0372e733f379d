#pragma once
// CRssManager, the class behind RssManager: one opened feed database and
// the root of its object model. It keeps one object per folder id and one
// per channel id for as long as it lives, so every list and lookup hands out
// the same objects and a rename or move done through one reference is seen
// through all others.
//
// The download threads use these objects as the user-interface thread does:
// the manager's lock guards its caches and, held by every method of every
// folder, channel and item object, their fields and statements.
//
// Internal operations raise CComError when the data engine fails; the
// interface methods turn that into their HRESULT (RssErrors.h).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FolIO/ISqlDatabase.h"
#include "Platform/ComObject.h"
#include "rss/CommandWrap.h"
#include "rss/IRssManager.h"

class CRssFolder;
class CRssChannel;
class CRssDownManager;

using RssFolderList = std::vector<CComPtr<CRssFolder>>;
using RssChannelList = std::vector<CComPtr<CRssChannel>>;

class CRssManager final : public CComObjectRoot<IRssManager, ISupportErrorInfo> {
public:
    CRssManager();
    ~CRssManager() override;

    HRESULT Open(const std::string& strFileName) override;
    HRESULT get_RootFolders(IRssFolderCollection** pVal) override;
    HRESULT AddFolder(const std::string& strName, IRssFolder** ppFolder) override;
    HRESULT get_DownManager(IRssDownManager** pVal) override;
    HRESULT GetRssItem(ULONG dwID, IRssItem** ppRssItem) override;

    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

    // --- used by the folder, channel and item objects --------------------

    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(lock_); }
    // The opened database; raises E_POINTER before Open.
    ISqlDatabase* Database() const;

    // The cached object for the id, loaded on a miss; no new reference.
    HRESULT GetFolder(ULONG id, CRssFolder** folder);
    HRESULT GetChannel(ULONG id, CRssChannel** channel);
    // Runs a folder or channel SELECT and appends the (cached) objects.
    HRESULT LoadFolders(const std::string& sql, CRssFolder* parent, RssFolderList& list);
    HRESULT LoadChannels(const std::string& sql, CRssFolder* parent, RssChannelList& list);
    HRESULT LoadChildFolders(ULONG id, CRssFolder* parent, RssFolderList& list);
    HRESULT LoadFolderChannels(ULONG id, CRssFolder* parent, RssChannelList& list);

    HRESULT CreateFolder(CRssFolder* parent, const std::string& name, IRssFolder** ppFolder);
    HRESULT CreateChannel(CRssFolder* folder, const std::string& name, const std::string& url,
                          IRssChannel** ppChannel);
    // `exceptId` -1 checks every row; another id leaves that row out.
    bool FolderNameExists(ULONG parentId, const std::string& name, std::int64_t exceptId);
    // An empty name or address is not compared.
    bool ChannelExists(ULONG folderId, const std::string& name, const std::string& url, std::int64_t exceptId);

    // Delete in one transaction each; a failure leaves the database and the
    // objects as they were.
    HRESULT DeleteFolder(CRssFolder* folder);
    HRESULT DeleteChannel(CRssChannel* channel);
    HRESULT DeleteItem(ULONG itemId);

private:
    // One object per id for the life of the manager: the tree and the
    // download threads must see the same folder or channel.
    template <class T>
    HRESULT GetCached(std::map<ULONG, CComPtr<T>>& cache, ULONG id, T** object);
    // The object of the row just inserted, with a reference for the caller.
    template <class T, class I>
    HRESULT HandOutInserted(std::map<ULONG, CComPtr<T>>& cache, I** object);
    // Deletes the rows below and of the folder, collecting the ids gone.
    void DeleteFolderTree(ULONG id, std::vector<ULONG>& folders, std::vector<ULONG>& channels);
    // Drops deleted objects from the caches, detached from their parents.
    void ForgetFolders(const std::vector<ULONG>& folders);
    void ForgetChannels(const std::vector<ULONG>& channels);

    mutable std::recursive_mutex lock_;
    CComPtr<ISqlDatabase> m_pDatabase;
    std::map<ULONG, CComPtr<CRssFolder>> folders_;
    std::map<ULONG, CComPtr<CRssChannel>> channels_;
    CCommandWrapEx<128> command_;
    // Made by Open; until then get_DownManager answers S_FALSE.
    CComPtr<CRssDownManager> downManager_;
};
