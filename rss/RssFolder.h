#pragma once
// CRssFolder: one row of table `Folder`, cached by its manager (one object
// per id). Every change is written at once; the object changes only after
// its statement succeeded.
//
// After the folder's tree is deleted the object stays usable for its
// holders: it keeps its id and name, has no parent, and refuses new
// subfolders and channels (they would be rows nobody can reach).

#include <cstdint>
#include <string>

#include "Platform/ComObject.h"
#include "rss/CommandWrap.h"
#include "rss/IRssFolder.h"
#include "rss/RssManager.h"

class CRssFolder final : public CComObjectRoot<IRssFolder> {
public:
    HRESULT get_ID(ULONG* pVal) override;
    HRESULT get_Parent(IRssFolder** pVal) override;
    HRESULT put_Parent(IRssFolder* newVal) override;
    HRESULT get_Name(std::string* pVal) override;
    HRESULT put_Name(const std::string& newVal) override;
    HRESULT get_Order(std::int32_t* pVal) override;
    HRESULT put_Order(std::int32_t newVal) override;
    HRESULT get_ChildFolders(IRssFolderCollection** pVal) override;
    HRESULT get_Channels(IRssChannelCollection** pVal) override;
    HRESULT AddFolder(const std::string& strName, IRssFolder** ppFolder) override;
    HRESULT Delete() override;
    HRESULT AppendChannel(const std::string& strName, const std::string& strUrl, IRssChannel** ppChannel) override;

    virtual HRESULT SetName(const std::string& name);
    virtual HRESULT SetParent(IRssFolder* folder);

    // Loads the row by id; logs "目标[%d]不存在" when there is none.
    HRESULT Init(CRssManager* manager, CRssFolder* parent, ULONG id);
    // Takes the current row of a folder SELECT.
    HRESULT InitFromRecordset(CRssManager* manager, CRssFolder* parent, ISqlRecordset* recordset);

    // Lists for the OPML export and the download manager.
    HRESULT GetChildFolderList(RssFolderList& list);
    HRESULT GetChannelList(RssChannelList& list);
    // The channels of this folder and of every folder below it.
    HRESULT CollectChannels(RssChannelList& list);

    // --- for the manager and the other engine objects ----------------------
    ULONG Id() const { return id_; }
    ULONG ParentId() const { return parentId_; }
    CRssManager* Manager() const { return manager_; }
    const std::string& Name() const { return name_; }
    // The parent object (loaded when needed), or null.
    CRssFolder* FindParent();
    // The folder's tree was deleted: no parent, no new children.
    void DetachDeleted();
    // The manager is being destroyed: every later call answers E_UNEXPECTED.
    void OnManagerGone();
    bool IsDeleted() const { return deleted_; }

private:
    // Runs a method's work under the manager's lock, reporting COM errors;
    // E_UNEXPECTED once the manager is gone.
    template<class F>
    HRESULT Run(F&& work);
    // True when `folder` is this folder or lies below it.
    bool IsSelfOrDescendant(CRssFolder* folder);

    CRssManager* manager_ = nullptr;
    CComPtr<ISqlDatabase> database_;
    // Out of the manager's folder cache, which holds it for the manager's
    // life; cleared when that folder's tree is deleted.
    CRssFolder* parent_ = nullptr;
    CCommandWrapEx<128> command_;
    ULONG id_ = 0;
    ULONG parentId_ = 0;
    std::string name_;
    std::int32_t order_ = 0;
    bool deleted_ = false;
};

// The engine's folder behind an interface, or null for another object.
CRssFolder* AsRssFolder(IRssFolder* folder);
