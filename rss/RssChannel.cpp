/*
 * Holds one channel row in memory and writes property changes to the Channel table. Init or
 * InitFromRecordset must fill the object first, since its methods need the manager, database and
 * command set there. Most properties answer from the members, but the last download time, the
 * items and the item counts are read from the database on request. Methods that use the manager
 * take its lock, and they answer E_UNEXPECTED once it is gone. The fetch refusal text stands apart
 * under its own mutex, because a worker thread sets it.
 */
#include "rss/RssChannel.h"

#include "rss/RecordsetRead.h"
#include "rss/RssCollection.h"
#include "rss/RssErrors.h"
#include "rss/RssFolder.h"
#include "rss/RssItem.h"

template<class F>
HRESULT CRssChannel::Run(F&& work)
{
    // The lock belongs to the manager, so the pointer has to be tested before locking. The guard
    // then lives until the work has returned.
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return RunEngineMethod(std::forward<F>(work));
}

HRESULT CRssChannel::Init(CRssManager* manager, CRssFolder* parent, ULONG id)
{
    CComPtr<ISqlRecordset> recordset;
    // The column order here is a contract with InitFromRecordset, which reads by position from 0
    // (CNID) to 9 (Description). Another channel SELECT handed to that method must list the same
    // columns in the same order.
    ThrowIfFailed(manager->Database()->Query(FormatSql("SELECT CNID, FOID, Name, OrderNo, LastDownTime, IntervalTime, "
                                                       "ItemMax, RssUrl, HtmlUrl, Description FROM Channel WHERE "
                                                       "ROWID=%d;",
                                                       static_cast<int>(id)),
                                             &recordset),
                  ISqlDatabase::kIID);
    // A missing row comes back as a failure code and is logged below; a query that fails has
    // already thrown above and skips this log line.
    const HRESULT hr = InitFromRecordset(manager, parent, recordset);
    if (FAILED(hr))
        LogEngineError("CRssChannel::Init", __LINE__, "目标[" + std::to_string(static_cast<int>(id)) + "]不存在");
    return hr;
}

HRESULT CRssChannel::InitFromRecordset(CRssManager* manager, CRssFolder* parent, ISqlRecordset* recordset)
{
    // Without rows the method leaves before manager_ is set, so the unfilled object keeps
    // answering E_UNEXPECTED from Run.
    if (const HRESULT hr = CheckHasRows(recordset); FAILED(hr))
        return hr;
    manager_ = manager;
    parent_ = parent;
    database_ = manager->Database();
    // The setters below run their statements through command_, so it must be tied to the database
    // before the object is used.
    if (const HRESULT hr = command_.Init(database_); FAILED(hr))
        return hr;
    id_ = IntegerValue(ReadColumn(recordset, 0));
    parentId_ = IntegerValue(ReadColumn(recordset, 1));
    name_ = AnyText(ReadColumn(recordset, 2));
    // IntegerValue returns an unsigned number; the cast restores the sign, so a stored -1 arrives
    // as 4294967295 and becomes -1 again.
    order_ = static_cast<std::int32_t>(IntegerValue(ReadColumn(recordset, 3)));
    lastDownTime_ = DateValue(ReadColumn(recordset, 4));
    intervalTime_ = IntegerValue(ReadColumn(recordset, 5));
    itemMax_ = IntegerValue(ReadColumn(recordset, 6));
    rssUrl_ = AnyText(ReadColumn(recordset, 7));
    // Addresses and descriptions are kept only when they arrive as texts.
    if (Variant html = ReadColumn(recordset, 8); html.Type() == VT_BSTR)
        htmlUrl_ = html.StringValue();
    if (Variant description = ReadColumn(recordset, 9); description.Type() == VT_BSTR)
        description_ = description.StringValue();
    return S_OK;
}

// Both fields must be cleared: with parentId_ left set, FindParent would look the old folder up
// again.
void CRssChannel::DetachDeleted()
{
    parent_ = nullptr;
    parentId_ = 0;
}

// Neither pointer is owned, so both have to be dropped before the objects behind them disappear.
// The cached values remain but can't be reached through Run any more.
void CRssChannel::OnManagerGone()
{
    manager_ = nullptr;
    parent_ = nullptr;
}

// Looks the parent up on first need and remembers it. Call it only from work inside Run, since
// manager_ is used unchecked. A parentId_ of 0 means there is nothing to look up, and a failed
// lookup leaves parent_ null, so the next call tries again.
CRssFolder* CRssChannel::FindParent()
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

// The output is zeroed before Run, so a caller still gets a defined value with E_UNEXPECTED. The
// other numeric getters here do the same.
HRESULT CRssChannel::get_ID(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return Run([&] {
        *pVal = id_;
        return S_OK;
    });
}

HRESULT CRssChannel::get_Parent(IRssFolder** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return Run([&] {
        CRssFolder* parent = FindParent();
        // S_FALSE counts as success under SUCCEEDED, so callers must test the returned pointer and
        // not just the code.
        if (!parent)
            return S_FALSE;
        // The caller receives its own reference and has to release it; parent_ itself is a plain
        // pointer.
        parent->AddRef();
        *pVal = parent;
        return S_OK;
    });
}

HRESULT CRssChannel::put_Parent(IRssFolder* newVal)
{
    return SetParent(newVal);
}

HRESULT CRssChannel::get_Name(std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    pVal->clear();
    return Run([&] {
        *pVal = name_;
        return S_OK;
    });
}

HRESULT CRssChannel::put_Name(const std::string& newVal)
{
    return SetName(newVal);
}

HRESULT CRssChannel::get_Order(std::int32_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return Run([&] {
        *pVal = order_;
        return S_OK;
    });
}

HRESULT CRssChannel::put_Order(std::int32_t newVal)
{
    return Run([&] {
        // The command object is shared by the setters. If an earlier Execute threw, its closing
        // ClearParameters was skipped, so clearing first keeps an old text from being bound to
        // this statement.
        command_.ClearParameters();
        const HRESULT hr =
            command_.Execute("UPDATE Channel SET OrderNo=%d WHERE ROWID=%d", newVal, static_cast<int>(id_));
        order_ = newVal;
        return hr;
    });
}

HRESULT CRssChannel::get_LastDownTime(double* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return Run([&] {
        // Fetches write the time through the append thread's own connection:
        // the table, not the value read when the object was made, has it.
        command_.ClearParameters();
        const CComPtr<ISqlRecordset> recordset =
            command_.ExecuteQuery("SELECT LastDownTime FROM Channel WHERE ROWID=%d", static_cast<int>(id_));
        // When the row is no longer there, the last known time is kept and returned; a row whose
        // column holds no date gives 0.
        if (HasRows(recordset))
            lastDownTime_ = DateValue(ReadColumn(recordset, 0));
        *pVal = lastDownTime_;
        return S_OK;
    });
}

HRESULT CRssChannel::put_LastDownTime(double newVal)
{
    return Run([&] {
        command_.ClearParameters();
        const HRESULT hr =
            command_.Execute("UPDATE Channel SET LastDownTime=%f WHERE ROWID=%d", newVal, static_cast<int>(id_));
        lastDownTime_ = newVal;
        return hr;
    });
}

HRESULT CRssChannel::get_IntervalTime(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return Run([&] {
        *pVal = intervalTime_;
        return S_OK;
    });
}

HRESULT CRssChannel::put_IntervalTime(ULONG newVal)
{
    // The value is formatted with %u because it is unsigned: 4294967295 would turn into -1 with
    // %d.
    return Run([&] {
        command_.ClearParameters();
        const HRESULT hr =
            command_.Execute("UPDATE Channel SET IntervalTime=%u WHERE ROWID=%d", newVal, static_cast<int>(id_));
        intervalTime_ = newVal;
        return hr;
    });
}

HRESULT CRssChannel::get_ItemMax(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    return Run([&] {
        *pVal = itemMax_;
        return S_OK;
    });
}

HRESULT CRssChannel::put_ItemMax(ULONG newVal)
{
    return Run([&] {
        command_.ClearParameters();
        const HRESULT hr =
            command_.Execute("UPDATE Channel SET ItemMax=%u WHERE ROWID=%d", newVal, static_cast<int>(id_));
        itemMax_ = newVal;
        return hr;
    });
}

namespace {

// Lets the text getters return their copy and result code in one expression inside the Run lambda.
HRESULT CopyText(const std::string& text, std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = text;
    return S_OK;
}

} // namespace

// This getter and the next two don't clear pVal first as get_Name does, so with E_UNEXPECTED the
// caller's string keeps its old content.
HRESULT CRssChannel::get_RssUrl(std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    return Run([&] { return CopyText(rssUrl_, pVal); });
}

HRESULT CRssChannel::get_HtmlUrl(std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    return Run([&] { return CopyText(htmlUrl_, pVal); });
}

HRESULT CRssChannel::get_Description(std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    return Run([&] { return CopyText(description_, pVal); });
}

// Unlike SetName, the text setters accept an empty value and don't look for duplicates.
HRESULT CRssChannel::put_RssUrl(const std::string& newVal)
{
    return Run([&] {
        command_.ClearParameters();
        // The address is bound to the ? and not formatted into the statement: a quote in it can't
        // end an SQL text, and the %20 of an escaped address isn't taken for a format directive.
        command_.AddParameter(newVal);
        const HRESULT hr = command_.Execute("UPDATE Channel SET RssUrl=? WHERE ROWID=%d", static_cast<int>(id_));
        // Cleared again at once so that the bound text doesn't stay with the shared command.
        command_.ClearParameters();
        rssUrl_ = newVal;
        return hr;
    });
}

HRESULT CRssChannel::put_HtmlUrl(const std::string& newVal)
{
    return Run([&] {
        command_.ClearParameters();
        command_.AddParameter(newVal);
        const HRESULT hr = command_.Execute("UPDATE Channel SET HtmlUrl=? WHERE ROWID=%d", static_cast<int>(id_));
        command_.ClearParameters();
        htmlUrl_ = newVal;
        return hr;
    });
}

HRESULT CRssChannel::put_Description(const std::string& newVal)
{
    return Run([&] {
        command_.ClearParameters();
        // Descriptions are free text with quotes and percent signs, so they are bound like the
        // addresses above.
        command_.AddParameter(newVal);
        const HRESULT hr =
            command_.Execute("UPDATE Channel SET Description=? WHERE ROWID=%d", static_cast<int>(id_));
        command_.ClearParameters();
        description_ = newVal;
        return hr;
    });
}

// Takes no lock itself, so it has to be called from work that already holds the manager's lock, as
// get_Items does. The SELECT must supply the columns CRssItem::InitFromRecordset reads. If a row
// fails, the items appended before it stay in the list.
HRESULT CRssChannel::LoadItems(const std::string& sql, std::vector<CComPtr<IRssItem>>& list)
{
    CComPtr<ISqlRecordset> recordset;
    ThrowIfFailed(database_->Query(sql, &recordset), ISqlDatabase::kIID);
    // The end is tested before the first row is read, so an empty result gives S_OK and adds
    // nothing.
    for (; !IsEof(recordset); MoveNext(recordset)) {
        CComPtr<CRssItem> item = MakeComObject<CRssItem>();
        if (const HRESULT hr = item->InitFromRecordset(manager_, recordset); FAILED(hr))
            return hr;
        list.emplace_back(item.Get());
    }
    return S_OK;
}

HRESULT CRssChannel::get_Items(IRssItemCollection** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    return Run([&] {
        std::vector<CComPtr<IRssItem>> items;
        // Newest downloads come first, and ITID settles ties: items 7 and 9 with the same DownTime
        // come out as 9, 7. The item objects are made anew on each call.
        const HRESULT hr = LoadItems(FormatSql("SELECT ITID, CNID, State, DownTime, Title, Link, Description, Author, "
                                               "Category, Comments, Enclosure, Guid, PubDate FROM Item WHERE CNID=%d "
                                               "ORDER BY DownTime DESC, ITID DESC;",
                                               static_cast<int>(id_)),
                                     items);
        if (FAILED(hr))
            return hr;
        return MakeRssCollection<IRssItemCollection, IRssItem>(std::move(items), pVal);
    });
}

HRESULT CRssChannel::Delete()
{
    return Run([&] {
        // The manager deletes first and the parent is dropped only on success, so after a failure
        // the channel still belongs to its folder. After a success get_Parent answers S_FALSE.
        const HRESULT hr = manager_->DeleteChannel(this);
        if (FAILED(hr))
            return hr;
        DetachDeleted();
        return S_OK;
    });
}

HRESULT CRssChannel::get_ItemCount(std::int32_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    // Run isn't used here because the work goes through RunEngineMethodOrFail, which also takes
    // the method's name; the manager test and the lock are therefore repeated by hand, in the same
    // order.
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return RunEngineMethodOrFail("CRssChannel::get_ItemCount", [&] {
        std::string count;
        // The engine hands the scalar back as text, which LeadingNumber turns into the count.
        // Nothing is cached, so newly stored items show up on the next call.
        ThrowIfFailed(database_->ExecuteScalar(
                          FormatSql("SELECT COUNT(*) FROM Item WHERE CNID=%d;", static_cast<int>(id_)), &count),
                      ISqlDatabase::kIID);
        *pVal = LeadingNumber(count);
        return S_OK;
    });
}

HRESULT CRssChannel::get_NewCount(std::int32_t* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = 0;
    if (!manager_)
        return E_UNEXPECTED;
    auto guard = manager_->Lock();
    return RunEngineMethodOrFail("CRssChannel::get_NewCount", [&] {
        std::string count;
        // Only items with State 0 count as new, so the result depends on the table at the time of
        // the call.
        ThrowIfFailed(database_->ExecuteScalar(
                          FormatSql("SELECT COUNT(*) FROM Item WHERE CNID=%d AND State=0;", static_cast<int>(id_)),
                          &count),
                      ISqlDatabase::kIID);
        *pVal = LeadingNumber(count);
        return S_OK;
    });
}

// Doesn't touch the manager, so it neither waits for the manager's lock nor stops answering after
// OnManagerGone.
HRESULT CRssChannel::get_FetchRefusal(std::string* pVal)
{
    if (!pVal)
        return E_POINTER;
    std::lock_guard guard(refusalLock_);
    *pVal = fetchRefusal_;
    return S_OK;
}

void CRssChannel::SetFetchRefusal(std::string text)
{
    // refusalLock_ must guard both sides: without it a reader could copy the string while the
    // worker thread replaces it.
    std::lock_guard guard(refusalLock_);
    fetchRefusal_ = std::move(text);
}

// An empty name is refused before the lock is taken, and an unchanged name returns S_OK without a
// statement. Otherwise the manager is asked about the name within the parent folder, and a clash
// gives RSS_E_DUPLICATE with row and member untouched.
HRESULT CRssChannel::SetName(const std::string& name)
{
    if (name.empty())
        return E_INVALIDARG;
    return Run([&] {
        if (name == name_)
            return S_OK;
        // Without a parent there is no folder to compare in, so the duplicate test is skipped and
        // the rename goes ahead.
        if (CRssFolder* parent = FindParent(); parent && manager_->ChannelExists(parent->Id(), name, {}, id_))
            return RssLib::RSS_E_DUPLICATE;
        command_.ClearParameters();
        command_.AddParameter(name);
        command_.Execute("UPDATE Channel SET Name=? WHERE ROWID=%d", static_cast<int>(id_));
        command_.ClearParameters();
        name_ = name;
        return S_OK;
    });
}

HRESULT CRssChannel::SetParent(IRssFolder* folder)
{
    CRssFolder* newParent = AsRssFolder(folder);
    return Run([&] {
        // A channel can't be moved to no folder at all, and the target must belong to the same
        // manager, because folder ids have meaning only within that manager's database.
        if (!newParent || newParent->Manager() != manager_)
            return E_INVALIDARG;
        CRssFolder* parent = FindParent();
        // A deleted channel has lost its parent and must not be moved back into a folder; it ends
        // here with E_UNEXPECTED.
        if (!parent)
            return E_UNEXPECTED;
        // Folders are compared by id, so moving a channel to where it already is succeeds without
        // writing.
        if (parent->Id() == newParent->Id())
            return S_OK;
        command_.ClearParameters();
        command_.Execute("UPDATE Channel SET FOID=%d WHERE ROWID=%d", static_cast<int>(newParent->Id()),
                         static_cast<int>(id_));
        // Pointer and id must change together, because FindParent trusts parent_ first and turns
        // to parentId_ only when it is null.
        parent_ = newParent;
        parentId_ = newParent->Id();
        return S_OK;
    });
}
