/*
 * Serves one folder row to clients and to the rest of the engine. Reads answer from the cached
 * fields; a change of name, order or parent runs an UPDATE on the folder's own command, while
 * creating, deleting and listing go to the manager, which owns the caches. Client calls pass
 * through Run, which takes the manager's lock and turns exceptions into result codes. The parent
 * may be known by id alone until FindParent asks the manager for the object.
 */
#include "rss/RssFolder.h"

#include <algorithm>

#include "rss/RecordsetRead.h"
#include "rss/RssChannel.h"
#include "rss/RssCollection.h"
#include "rss/RssErrors.h"

namespace {

// Deeper than any folder tree a user builds; a walk up that goes further
// is circling in a damaged file.
constexpr int kMaxFolderDepth = 10000;

} // namespace

// The cast gives null for a null pointer as well as for a foreign object, so SetParent needs one
// test for both.
CRssFolder* AsRssFolder(IRssFolder* folder)
{
    return dynamic_cast<CRssFolder*>(folder);
}

// Work run here may take the lock again: get_ChildFolders calls GetChildFolderList, which locks
// too. The manager's lock must therefore be one that the same thread can take twice.
template<class F>
HRESULT CRssFolder::Run(F&& work)
{
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return RunEngineMethod(std::forward<F>(work));
}

// GetCached calls this with a null parent; FindParent fills it in later from parentId_. A query
// that fails throws, while a missing row comes back as a failed HRESULT and is logged.
HRESULT CRssFolder::Init(CRssManager* manager, CRssFolder* parent, ULONG id)
{
    CComPtr<ISqlRecordset> recordset;
    ThrowIfFailed(manager->Database()->Query(
                      FormatSql("SELECT FOID,PFOID,Name,OrderNo FROM Folder WHERE ROWID=%d;", static_cast<int>(id)),
                      &recordset),
                  ISqlDatabase::kIID);
    const HRESULT hr = InitFromRecordset(manager, parent, recordset);
    if (FAILED(hr))
        LogEngineError("CRssFolder::Init", __LINE__, "目标[" + std::to_string(static_cast<int>(id)) + "]不存在");
    return hr;
}

// Columns are read by position, so Init's SELECT and the manager's kFolderColumns must both keep
// the order id, parent id, name, order.
HRESULT CRssFolder::InitFromRecordset(CRssManager* manager, CRssFolder* parent, ISqlRecordset* recordset)
{
    if (const HRESULT hr = CheckHasRows(recordset); FAILED(hr))
        return hr;
    manager_ = manager;
    parent_ = parent;
    database_ = manager->Database();
    if (const HRESULT hr = command_.Init(database_); FAILED(hr))
        return hr;
    id_ = IntegerValue(ReadColumn(recordset, 0));
    parentId_ = IntegerValue(ReadColumn(recordset, 1));
    name_ = AnyText(ReadColumn(recordset, 2));
    order_ = static_cast<std::int32_t>(IntegerValue(ReadColumn(recordset, 3)));
    return S_OK;
}

// parentId_ is cleared along with the pointer; otherwise FindParent would look the old parent up
// again by id. manager_ stays set, so reading the name or id still works.
void CRssFolder::DetachDeleted()
{
    parent_ = nullptr;
    parentId_ = 0;
    deleted_ = true;
}

void CRssFolder::OnManagerGone()
{
    manager_ = nullptr;
    parent_ = nullptr;
}

// Gives a borrowed pointer, null for a root folder (parent id 0). A failed load leaves parent_
// null, so the next call tries again. manager_ is used without a test, so callers must already
// know that it is set, as work inside Run does.
CRssFolder* CRssFolder::FindParent()
{
    if (!parent_ && parentId_ != 0) {
        CRssFolder* parent = nullptr;
        if (SUCCEEDED(manager_->GetFolder(parentId_, &parent)))
            parent_ = parent;
        else
            TakeErrorInfo(); // a parent gone is no failure of the calling method
    }
    return parent_;
}

bool CRssFolder::IsSelfOrDescendant(CRssFolder* folder)
{
    // Walks up from the candidate towards the root. With folder 4 in 2 and 2 in 1, moving 1 below
    // 4 visits 4, 2, 1 and finds itself.
    for (int depth = 0; folder && depth < kMaxFolderDepth; ++depth) {
        if (folder == this || folder->Id() == id_)
            return true;
        folder = folder->FindParent();
    }
    // A null pointer means the root was reached without meeting this folder. Anything else means
    // the depth limit ended the walk, and the circle is answered as true so that the move is
    // refused.
    return folder != nullptr;
}

HRESULT CRssFolder::get_ID(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    return Run([&] {
        *pVal = id_;
        return S_OK;
    });
}

HRESULT CRssFolder::get_Parent(IRssFolder** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return Run([&] {
        // A root folder, a deleted folder and one whose parent cannot be loaded all answer S_FALSE
        // with a null pointer.
        CRssFolder* parent = FindParent();
        if (!parent)
            return S_FALSE;
        // FindParent's pointer belongs to the cache, so the client gets a reference of its own.
        parent->AddRef();
        *pVal = parent;
        return S_OK;
    });
}

HRESULT CRssFolder::put_Parent(IRssFolder* newVal)
{
    return SetParent(newVal);
}

HRESULT CRssFolder::get_Name(std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    return Run([&] {
        *pVal = name_;
        return S_OK;
    });
}

HRESULT CRssFolder::put_Name(const std::string& newVal)
{
    return SetName(newVal);
}

HRESULT CRssFolder::get_Order(std::int32_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    return Run([&] {
        *pVal = order_;
        return S_OK;
    });
}

HRESULT CRssFolder::put_Order(std::int32_t newVal)
{
    return Run([&] {
        command_.ClearParameters();
        const HRESULT hr =
            command_.Execute("UPDATE Folder SET OrderNo=%d WHERE ROWID=%d", newVal, static_cast<int>(id_));
        order_ = newVal;
        return hr;
    });
}

HRESULT CRssFolder::get_ChildFolders(IRssFolderCollection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return Run([&] {
        RssFolderList list;
        if (const HRESULT hr = GetChildFolderList(list); FAILED(hr))
            return hr;
        return MakeRssCollection<IRssFolderCollection, IRssFolder>({list.begin(), list.end()}, pVal);
    });
}

HRESULT CRssFolder::get_Channels(IRssChannelCollection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return Run([&] {
        RssChannelList list;
        if (const HRESULT hr = GetChannelList(list); FAILED(hr))
            return hr;
        return MakeRssCollection<IRssChannelCollection, IRssChannel>({list.begin(), list.end()}, pVal);
    });
}

HRESULT CRssFolder::AddFolder(const std::string& strName, IRssFolder** ppFolder)
{
    if (ppFolder)
        *ppFolder = nullptr;
    return Run([&] {
        if (deleted_)
            return E_UNEXPECTED;
        return manager_->CreateFolder(this, strName, ppFolder);
    });
}

HRESULT CRssFolder::AppendChannel(const std::string& strName, const std::string& strUrl, IRssChannel** ppChannel)
{
    if (ppChannel)
        *ppChannel = nullptr;
    return Run([&] {
        if (deleted_)
            return E_UNEXPECTED;
        return manager_->CreateChannel(this, strName, strUrl, ppChannel);
    });
}

// The cache gives up its reference during the call, so the object lives on through the caller's.
HRESULT CRssFolder::Delete()
{
    return Run([&] {
        const HRESULT hr = manager_->DeleteFolder(this);
        if (FAILED(hr))
            return hr;
        // ForgetFolders has already detached the object if it was cached; repeating it changes
        // nothing and does not depend on the cache.
        DetachDeleted();
        return S_OK;
    });
}

HRESULT CRssFolder::SetName(const std::string& name)
{
    if (name.empty())
        return E_INVALIDARG;
    return Run([&] {
        if (name == name_)
            return S_OK;
        // The folder's own id is passed as the exception, so its own row does not count as a
        // duplicate.
        if (CRssFolder* parent = FindParent(); parent && manager_->FolderNameExists(parent->Id(), name, id_))
            return RssLib::RSS_E_DUPLICATE;
        // The name is bound to the question mark, so quotes in it need no escaping. Parameters are
        // cleared before and after because the same command object serves the other updates.
        command_.ClearParameters();
        command_.AddParameter(name);
        command_.Execute("UPDATE Folder SET Name=? WHERE ROWID=%d", static_cast<int>(id_));
        command_.ClearParameters();
        name_ = name;
        return S_OK;
    });
}

HRESULT CRssFolder::SetParent(IRssFolder* folder)
{
    CRssFolder* newParent = AsRssFolder(folder);
    return Run([&] {
        // A null folder is refused, so this call cannot turn a subfolder into a root folder. A
        // folder of another manager is refused because its id belongs to a different database.
        if (!newParent || newParent->Manager() != manager_)
            return E_INVALIDARG;
        // Under itself or its own subtree the tree would become a circle that
        // no walk (deletion, collecting channels) ever leaves.
        if (IsSelfOrDescendant(newParent)) {
            SetComErrorText("不能把文件夹移到它自己或它的子文件夹下");
            return E_INVALIDARG;
        }
        if (CRssFolder* parent = FindParent(); parent && parent->Id() == newParent->Id())
            return S_OK;
        command_.ClearParameters();
        command_.Execute("UPDATE Folder SET PFOID=%d WHERE ROWID=%d", static_cast<int>(newParent->Id()),
                         static_cast<int>(id_));
        parent_ = newParent;
        parentId_ = newParent->Id();
        return S_OK;
    });
}

// There is no catch here: a failed query leaves as an exception, which Run or RunEngineMethod
// turns into a result code for the callers in this class.
HRESULT CRssFolder::GetChildFolderList(RssFolderList& list)
{
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return manager_->LoadChildFolders(id_, this, list);
}

HRESULT CRssFolder::GetChannelList(RssChannelList& list)
{
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return manager_->LoadFolderChannels(id_, this, list);
}

HRESULT CRssFolder::CollectChannels(RssChannelList& list)
{
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return RunEngineMethod([&] {
        // Children are walked with a list of folders already seen, so a
        // damaged file that lists a folder below itself ends too.
        std::vector<CRssFolder*> pending{this};
        std::vector<ULONG> seen;
        while (!pending.empty()) {
            CRssFolder* folder = pending.back();
            pending.pop_back();
            if (std::find(seen.begin(), seen.end(), folder->Id()) != seen.end())
                continue;
            seen.push_back(folder->Id());
            if (const HRESULT hr = folder->GetChannelList(list); FAILED(hr))
                return hr;
            RssFolderList children;
            if (const HRESULT hr = folder->GetChildFolderList(children); FAILED(hr))
                return hr;
            // The list is used as a stack, so children are pushed in reverse to come off in their
            // stored order. Folder 1 with children 2 and 3, and 4 below 2, is visited as 1, 2, 4,
            // 3.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.push_back(*it);
        }
        return S_OK;
    });
}
