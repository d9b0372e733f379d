/*
 * Opens one feed database and turns its rows into objects. Folders and channels are loaded through
 * the maps folders_ and channels_, whether by id or by SELECT, so a row that is cached yields the
 * same object again; items are built afresh. Creating inserts a row and then loads it through the
 * same cache, and deleting runs in a transaction that touches the cache after the commit.
 * Database() throws until Open has created the database object. The shared command_ carries bound
 * parameters from call to call, so they are cleared around its use.
 */
#include "rss/RssManager.h"

#include <algorithm>
#include <set>

#include "Platform/ClassRegistry.h"
#include "rss/RecordsetRead.h"
#include "rss/RssChannel.h"
#include "rss/RssCollection.h"
#include "rss/RssDownManager.h"
#include "rss/RssFolder.h"
#include "rss/RssItem.h"

namespace {

// The id must stay the first column, since LoadObjects uses it as the cache key, and the rest must
// match the positions that InitFromRecordset reads.
constexpr const char* kFolderColumns = "SELECT FOID, PFOID, Name, OrderNo FROM Folder";
constexpr const char* kChannelColumns =
    "SELECT CNID, FOID, Name, OrderNo, LastDownTime, IntervalTime, ItemMax, RssUrl, HtmlUrl, Description FROM Channel";

// The three tables every feed database has; a file without them is not one.
constexpr const char* kFeedTablesCheck =
    "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('Folder','Channel','Item')";

// Loads the objects of a folder or channel SELECT through `cache`.
template<class T, class Cache>
HRESULT LoadObjects(CRssManager* manager, ISqlDatabase* database, const std::string& sql, CRssFolder* parent,
                    Cache& cache, std::vector<CComPtr<T>>& list)
{
    CComPtr<ISqlRecordset> recordset;
    ThrowIfFailed(database->Query(sql, &recordset), ISqlDatabase::kIID);
    // A row whose id already came up in this result is skipped, so the list holds each object
    // once.
    std::set<ULONG> seen;
    for (; !IsEof(recordset); MoveNext(recordset)) {
        const ULONG id = IntegerValue(ReadColumn(recordset, 0));
        if (!seen.insert(id).second)
            continue;
        CComPtr<T> object;
        // A cached object wins over the row: neither the columns just read nor the parent passed
        // in are applied to it.
        if (auto cached = cache.find(id); cached != cache.end()) {
            object = cached->second;
        } else {
            object = MakeComObject<T>();
            // The object enters the cache after a successful load, so a half-filled one is not
            // found later.
            const HRESULT hr = object->InitFromRecordset(manager, parent, recordset);
            if (FAILED(hr))
                return hr;
            cache.emplace(id, object);
        }
        list.push_back(object);
    }
    return S_OK;
}

} // namespace

CRssManager::CRssManager() = default;

CRssManager::~CRssManager()
{
    // Objects that clients still hold must not reach a manager that is gone.
    if (downManager_)
        downManager_->Detach();
    downManager_ = nullptr;
    // The maps still hold their references during these loops, so the raw parent pointers between
    // folders are cleared before the maps let any folder go.
    for (auto& [id, channel] : channels_)
        channel->OnManagerGone();
    for (auto& [id, folder] : folders_)
        folder->OnManagerGone();
}

HRESULT CRssManager::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == IRssManager::kIID ? S_OK : S_FALSE;
}

// Throws instead of returning null, so callers use the result untested but must run where the
// exception is caught. The pointer is borrowed, not counted.
ISqlDatabase* CRssManager::Database() const
{
    if (!m_pDatabase)
        ThrowIfFailed(E_POINTER, "RSS数据库没有打开");
    return m_pDatabase;
}

HRESULT CRssManager::Open(const std::string& strFileName)
{
    auto guard = Lock();
    // A manager serves one database: once the database object exists, another Open answers E_FAIL.
    if (m_pDatabase)
        return E_FAIL;
    const HRESULT created = CreateInstance(CLSID_Database, &m_pDatabase);
    if (FAILED(created)) {
        // Info left by the failed creation is dropped, as SetComErrorText puts its own text in its
        // place.
        TakeErrorInfo();
        m_pDatabase = nullptr;
        LogFailedCreation("CRssManager::Open", __LINE__, created, "m_pDatabase.CreateInstance(__uuidof(Database))");
        SetComErrorText("无法创建Database对象");
        return created;
    }
    return RunEngineMethodOrFail("CRssManager::Open", [&] {
        ThrowIfFailed(m_pDatabase->Open(strFileName, ""), ISqlDatabase::kIID);
        std::string tables;
        ThrowIfFailed(m_pDatabase->ExecuteScalar(kFeedTablesCheck, &tables), ISqlDatabase::kIID);
        // The count arrives as text. A file with just Folder and Channel gives 2 and is refused.
        if (LeadingNumber(tables) != 3)
            ThrowIfFailed(E_FAIL, "不是RSS数据库文件：" + strFileName);
        // The append thread writes through a connection of its own while
        // the window reads; the file laid from the template is not WAL yet.
        ThrowIfFailed(m_pDatabase->UseWriteAheadLog(), ISqlDatabase::kIID);
        const HRESULT hr = command_.Init(m_pDatabase);
        if (FAILED(hr))
            return hr;
        // The download manager is made last, after the checks and the command setup, so until then
        // get_DownManager answers S_FALSE.
        downManager_ = MakeComObject<CRssDownManager>();
        downManager_->Attach(this);
        return S_OK;
    });
}

HRESULT CRssManager::get_RootFolders(IRssFolderCollection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    auto guard = Lock();
    return RunEngineMethod([&] {
        RssFolderList list;
        // A parent id of 0 marks a root folder, hence the null parent object.
        const HRESULT hr = LoadFolders(std::string(kFolderColumns) + " WHERE PFOID=0 ORDER BY OrderNo;", nullptr, list);
        if (FAILED(hr))
            return hr;
        return MakeRssCollection<IRssFolderCollection, IRssFolder>({list.begin(), list.end()}, pVal);
    });
}

HRESULT CRssManager::AddFolder(const std::string& strName, IRssFolder** ppFolder)
{
    auto guard = Lock();
    return RunEngineMethod([&] { return CreateFolder(nullptr, strName, ppFolder); });
}

HRESULT CRssManager::get_DownManager(IRssDownManager** pVal)
{
    if (!pVal)
        return E_POINTER;
    auto guard = Lock();
    if (!downManager_)
        return S_FALSE;
    *pVal = downManager_.Get();
    (*pVal)->AddRef();
    return S_OK;
}

HRESULT CRssManager::GetRssItem(ULONG dwID, IRssItem** ppRssItem)
{
    if (!ppRssItem)
        return E_POINTER;
    *ppRssItem = nullptr;
    auto guard = Lock();
    return RunEngineMethod([&] {
        CComPtr<ISqlRecordset> recordset;
        ThrowIfFailed(Database()->Query(FormatSql("SELECT ITID, CNID, State, DownTime, Title, Link, Description, "
                                                  "Author, Category, Comments, Enclosure, Guid, PubDate FROM Item "
                                                  "WHERE ITID=%d;",
                                                  static_cast<int>(dwID)),
                                        &recordset),
                      ISqlDatabase::kIID);
        // An unknown id is no error: the answer is S_FALSE with a null pointer.
        if (IsEof(recordset))
            return S_FALSE;
        // The smart pointer frees the item if loading fails; on success Detach passes its
        // reference to the client.
        CComPtr<CRssItem> item = MakeComObject<CRssItem>();
        const HRESULT hr = item->InitFromRecordset(this, recordset);
        if (FAILED(hr))
            return hr;
        *ppRssItem = item.Detach();
        return S_OK;
    });
}

// The pointer returned is borrowed from the cache, so a caller that hands it on must call AddRef.
// On failure it is null and nothing is cached.
template <class T>
HRESULT CRssManager::GetCached(std::map<ULONG, CComPtr<T>>& cache, ULONG id, T** object)
{
    *object = nullptr;
    if (auto cached = cache.find(id); cached != cache.end()) {
        *object = cached->second;
        return S_OK;
    }
    CComPtr<T> loaded = MakeComObject<T>();
    // The parent object is not known here; the loaded object starts with its parent id alone.
    const HRESULT hr = loaded->Init(this, nullptr, id);
    if (FAILED(hr))
        return hr;
    cache.emplace(id, loaded);
    *object = loaded;
    return S_OK;
}

// Must directly follow the INSERT under the same lock, because another insert on this connection
// would change the last id. Reading the row back also picks up the columns the INSERT left to the
// table, such as OrderNo.
template <class T, class I>
HRESULT CRssManager::HandOutInserted(std::map<ULONG, CComPtr<T>>& cache, I** object)
{
    std::int64_t newId = 0;
    ThrowIfFailed(Database()->GetLastInsertId(&newId), ISqlDatabase::kIID);
    T* inserted = nullptr;
    const HRESULT hr = GetCached(cache, static_cast<ULONG>(newId), &inserted);
    if (FAILED(hr))
        return hr;
    // The cache keeps its own reference, so the client needs a second one.
    inserted->AddRef();
    *object = inserted;
    return S_OK;
}

HRESULT CRssManager::GetFolder(ULONG id, CRssFolder** folder)
{
    return GetCached(folders_, id, folder);
}

HRESULT CRssManager::GetChannel(ULONG id, CRssChannel** channel)
{
    return GetCached(channels_, id, channel);
}

HRESULT CRssManager::LoadFolders(const std::string& sql, CRssFolder* parent, RssFolderList& list)
{
    return LoadObjects<CRssFolder>(this, Database(), sql, parent, folders_, list);
}

HRESULT CRssManager::LoadChannels(const std::string& sql, CRssFolder* parent, RssChannelList& list)
{
    auto guard = Lock();
    return LoadObjects<CRssChannel>(this, Database(), sql, parent, channels_, list);
}

// Passing the parent object spares newly loaded children the lookup in FindParent; children
// already cached keep what they have.
HRESULT CRssManager::LoadChildFolders(ULONG id, CRssFolder* parent, RssFolderList& list)
{
    return LoadFolders(FormatSql("%s WHERE PFOID=%d ORDER BY OrderNo;", kFolderColumns, static_cast<int>(id)), parent,
                       list);
}

HRESULT CRssManager::LoadFolderChannels(ULONG id, CRssFolder* parent, RssChannelList& list)
{
    return LoadChannels(FormatSql("%s WHERE FOID=%d ORDER BY OrderNo;", kChannelColumns, static_cast<int>(id)),
                        parent, list);
}

// Relies on its caller for the lock and for catching exceptions, as AddFolder here and
// CRssFolder::Run do. A null parent creates a root folder with parent id 0.
HRESULT CRssManager::CreateFolder(CRssFolder* parent, const std::string& name, IRssFolder** ppFolder)
{
    if (!ppFolder)
        return E_POINTER;
    *ppFolder = nullptr;
    if (name.empty())
        return E_INVALIDARG;
    const ULONG parentId = parent ? parent->Id() : 0;
    // Names are unique within one parent: "News" may stand under folder 1 and folder 2, but not
    // twice under 1. The -1 says that no row is exempt.
    if (FolderNameExists(parentId, name, -1))
        return RssLib::RSS_E_DUPLICATE;

    command_.ClearParameters();
    command_.AddParameter(name);
    command_.Execute("INSERT INTO Folder(PFOID,Name) VALUES(%d,?);", static_cast<int>(parentId));
    command_.ClearParameters();

    return HandOutInserted(folders_, ppFolder);
}

// Unlike a folder, a channel needs a parent object; null is refused. The name must be new in that
// folder, the address new in the whole table, so the same address in another folder is a duplicate
// too.
HRESULT CRssManager::CreateChannel(CRssFolder* folder, const std::string& name, const std::string& url,
                                   IRssChannel** ppChannel)
{
    if (!ppChannel)
        return E_POINTER;
    *ppChannel = nullptr;
    if (!folder || name.empty() || url.empty())
        return E_INVALIDARG;
    if (ChannelExists(folder->Id(), name, url, -1))
        return RssLib::RSS_E_DUPLICATE;

    command_.ClearParameters();
    command_.AddParameter(name);
    command_.AddParameter(url);
    command_.Execute("INSERT INTO Channel(FOID,Name,RssUrl) VALUES(%d,?,?);", static_cast<int>(folder->Id()));
    command_.ClearParameters();

    return HandOutInserted(channels_, ppChannel);
}

// exceptId leaves one row out of the count, which lets a rename ignore the folder's own row; -1 is
// no id and means that all rows count.
bool CRssManager::FolderNameExists(ULONG parentId, const std::string& name, std::int64_t exceptId)
{
    command_.ClearParameters();
    command_.AddParameter(name);
    std::int32_t count = 0;
    if (exceptId != -1)
        count = command_.ExecuteInt("SELECT count(*) FROM Folder WHERE PFOID=%d AND Name=? AND ROWID<>%d",
                                    static_cast<int>(parentId), static_cast<int>(exceptId));
    else
        count = command_.ExecuteInt("SELECT count(*) FROM Folder WHERE PFOID=%d AND Name=?", static_cast<int>(parentId));
    command_.ClearParameters();
    return count > 0;
}

// The arguments that are filled choose the test: a name alone is looked for in the folder, an
// address alone in the whole table, and with both a match of either one counts.
bool CRssManager::ChannelExists(ULONG folderId, const std::string& name, const std::string& url,
                                std::int64_t exceptId)
{
    command_.ClearParameters();
    std::string sql;
    if (!name.empty() && url.empty()) {
        command_.AddParameter(name);
        sql = FormatSql("SELECT count(*) FROM Channel WHERE (FOID=%d AND Name=?)", static_cast<int>(folderId));
    } else if (name.empty() && !url.empty()) {
        command_.AddParameter(url);
        sql = "SELECT count(*) FROM Channel WHERE RssUrl=?";
    } else {
        // The parameters are added in the order of the question marks, name first and address
        // second.
        command_.AddParameter(name);
        command_.AddParameter(url);
        // The outer parentheses matter once the exception is appended: AND binds tighter than OR,
        // so without them row 7, exempt by id, would still be counted for its own name.
        sql = FormatSql("SELECT count(*) FROM Channel WHERE ((FOID=%d AND Name=?) OR RssUrl=?)",
                        static_cast<int>(folderId));
    }
    if (exceptId != -1)
        sql += FormatSql(" AND ROWID<>%d", static_cast<int>(exceptId));
    // The finished statement goes in as an argument, so it is not read as a format again.
    const std::int32_t count = command_.ExecuteInt("%s", sql.c_str());
    command_.ClearParameters();
    return count > 0;
}

// Deletes the whole tree in one transaction, so a failure halfway leaves all rows and the cached
// objects as they were. Errors of the deletion itself come back as a result code with error info;
// failures to begin or commit are thrown to the caller.
HRESULT CRssManager::DeleteFolder(CRssFolder* folder)
{
    ISqlDatabase* database = Database();
    ThrowIfFailed(database->BeginTrans(), ISqlDatabase::kIID);
    std::vector<ULONG> folders;
    std::vector<ULONG> channels;
    HRESULT hr = S_OK;
    try {
        DeleteFolderTree(folder->Id(), folders, channels);
    } catch (const CComError& error) {
        ReportComError(error, kComExceptionText);
        hr = error.Error();
    }
    if (FAILED(hr)) {
        // The error info is taken out before the rollback and put back after it, so that nothing
        // the rollback reports can replace the reason of the failure.
        const auto pending = TakeErrorInfo();
        database->RollbackTrans();
        if (pending)
            SetErrorInfo(pending->description, pending->source);
        return hr;
    }
    ThrowIfFailed(database->CommitTrans(), ISqlDatabase::kIID);
    // Only a committed deletion leaves the objects without rows.
    ForgetChannels(channels);
    ForgetFolders(folders);
    return S_OK;
}

// Works depth first and adds each folder's id after its children's: folder 1 with 2 and 3, and 4
// below 2, fills the list as 4, 2, 3, 1. It throws on failure and depends on DeleteFolder for the
// transaction.
void CRssManager::DeleteFolderTree(ULONG id, std::vector<ULONG>& folders, std::vector<ULONG>& channels)
{
    // The ids are read before anything is deleted, so no statement deletes
    // rows under a query that is still reading them.
    const auto readIds = [&](const char* format) {
        std::vector<ULONG> ids;
        command_.ClearParameters();
        CComPtr<ISqlRecordset> recordset = command_.ExecuteQuery(format, static_cast<int>(id));
        for (; !IsEof(recordset); MoveNext(recordset))
            ids.push_back(IntegerValue(ReadColumn(recordset, 0)));
        return ids;
    };
    for (ULONG channel : readIds("SELECT CNID FROM Channel WHERE FOID=%d;")) {
        // One call runs two statements, so the id is passed twice, once for the channel and once
        // for its items.
        command_.Execute("DELETE FROM Channel WHERE CNID=%d;DELETE FROM Item WHERE CNID=%d;", static_cast<int>(channel),
                         static_cast<int>(channel));
        channels.push_back(channel);
    }
    for (ULONG child : readIds("SELECT FOID FROM Folder WHERE PFOID=%d;")) {
        // A folder listed below itself (a damaged file) is deleted once.
        if (child == id || std::find(folders.begin(), folders.end(), child) != folders.end())
            continue;
        DeleteFolderTree(child, folders, channels);
    }
    command_.Execute("DELETE FROM Folder WHERE FOID=%d;", static_cast<int>(id));
    folders.push_back(id);
}

// The ids come children first, so a folder drops its raw parent pointer before the cache lets that
// parent go. DetachDeleted runs before the erase because the erase may free the object. An id not
// in the cache has no object to update.
void CRssManager::ForgetFolders(const std::vector<ULONG>& folders)
{
    for (ULONG id : folders)
        if (auto cached = folders_.find(id); cached != folders_.end()) {
            cached->second->DetachDeleted();
            folders_.erase(cached);
        }
}

void CRssManager::ForgetChannels(const std::vector<ULONG>& channels)
{
    for (ULONG id : channels)
        if (auto cached = channels_.find(id); cached != channels_.end()) {
            cached->second->DetachDeleted();
            channels_.erase(cached);
        }
}

// The channel and its items go in one transaction, so a failed item deletion brings the channel
// row back as well.
HRESULT CRssManager::DeleteChannel(CRssChannel* channel)
{
    ISqlDatabase* database = Database();
    ThrowIfFailed(database->BeginTrans(), ISqlDatabase::kIID);
    HRESULT hr = S_OK;
    try {
        command_.ClearParameters();
        command_.Execute("DELETE FROM Channel WHERE CNID=%d;DELETE FROM Item WHERE CNID=%d;",
                         static_cast<int>(channel->Id()), static_cast<int>(channel->Id()));
    } catch (const CComError& error) {
        ReportComError(error, kComExceptionText);
        hr = error.Error();
    }
    if (FAILED(hr)) {
        // As in DeleteFolder, the reason is kept safe across the rollback.
        const auto pending = TakeErrorInfo();
        database->RollbackTrans();
        if (pending)
            SetErrorInfo(pending->description, pending->source);
        return hr;
    }
    ThrowIfFailed(database->CommitTrans(), ISqlDatabase::kIID);
    // The cache drops its reference here, so the caller must hold one of its own to go on using
    // the channel.
    ForgetChannels({channel->Id()});
    return S_OK;
}

// Items are not cached, so nothing is left to forget after the commit. Exceptions from beginning
// or committing are caught by RunEngineMethod in CRssItem::Delete.
HRESULT CRssManager::DeleteItem(ULONG itemId)
{
    ISqlDatabase* database = Database();
    ThrowIfFailed(database->BeginTrans(), ISqlDatabase::kIID);
    HRESULT hr = S_OK;
    try {
        command_.ClearParameters();
        command_.Execute("DELETE FROM Item WHERE ITID=%d;", static_cast<int>(itemId));
    } catch (const CComError& error) {
        ReportComError(error, kComExceptionText);
        hr = error.Error();
    }
    if (FAILED(hr)) {
        const auto pending = TakeErrorInfo();
        database->RollbackTrans();
        if (pending)
            SetErrorInfo(pending->description, pending->source);
        return hr;
    }
    ThrowIfFailed(database->CommitTrans(), ISqlDatabase::kIID);
    return S_OK;
}
