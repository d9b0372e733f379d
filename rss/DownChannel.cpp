#include "rss/DownChannel.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "FolIO/ISqlDatabase.h"

#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"
#include "SRC/ParseURL.h"
#include "SRC/StreamHelper.h"
#include "SRC/UrlForLog.h"
#include "SRC/TraceLog.h"
#include "rss/RssChannel.h"
#include "rss/RssDownManager.h"

namespace {

// A feed longer than the reader takes is not downloaded to its end: the
// transfer stops once that many bytes arrived (inflated ones counted).
// A feed is a small page: one that takes minutes or trickles holds one of
// the pool's few workers from every other channel.
const CDownChannel::TransferBounds kFeedBounds{CRssReader::kMaxFeedBytes, std::chrono::seconds(120), 256,
                                               std::chrono::seconds(30)};

std::mutex boundsLock;
CDownChannel::TransferBounds bounds = kFeedBounds;

bool SameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return false;
    CComPtr<IUnknown> left;
    CComPtr<IUnknown> right;
    a->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&left));
    b->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&right));
    return left && left == right;
}

// Feeds come from web servers only; another scheme would read local files
// or talk to other services.
bool IsWebAddress(const std::string& url)
{
    CParseURL parts;
    return parts.Parse(url) && parts.IsWebService();
}

} // namespace

CDownChannel::CDownChannel(CRssDownManager* manager, IRssChannel* channel)
    : manager_(manager),
      channel_(channel),
      cancelEvent_(std::make_shared<std::atomic<bool>>(false)),
      download_(std::make_unique<CDownload>(cancelEvent_))
{
    channel_->get_ID(&channelId_);
}

CDownChannel::~CDownChannel()
{
    download_.reset();
    manager_->Fire_ChannelChangeState(channel_, emFinish);
    manager_->Fire_ChannelFinish(channel_, static_cast<std::int32_t>(inserted_));
}

void CDownChannel::OnBeforeRun()
{
    manager_->Fire_ChannelChangeState(channel_, emDowning);
    // A job the manager can hand on is deleted there, never by the pool.
    autoDelete_ = !manager_->HasAppendThread();
}

void CDownChannel::SetTransferBounds(const TransferBounds& feedBounds)
{
    std::lock_guard guard(boundsLock);
    bounds = feedBounds;
}

CDownChannel::TransferBounds CDownChannel::GetTransferBounds()
{
    std::lock_guard guard(boundsLock);
    return bounds;
}

void CDownChannel::Run()
{
    channel_->get_RssUrl(&url_);
    if (cancelled_ || autoDelete_)
        return;
    // The trace log keeps no user part or query of a feed address: they
    // carry logins and tokens.
    if (!IsWebAddress(url_)) {
        Refuse("RSS地址不是http或https地址，不能收取：" + UrlForLog(url_));
        return;
    }
    const TransferBounds feedBounds = GetTransferBounds();
    download_->SetMaxBodyBytes(feedBounds.maxBodyBytes);
    download_->SetDeadline(feedBounds.deadline);
    download_->SetMinSpeed(feedBounds.minSpeed, feedBounds.minSpeedTime);
    CComPtr<CMemoryStream> stream = CMemoryStream::Create();
    const bool downloaded = download_->DownloadToStream(url_, stream);
    if (cancelled_)
        return;
    // What a failed transfer left (an error page, a cut body) is not a feed.
    if (!downloaded) {
        Refuse("RSS频道下载失败：" + UrlForLog(url_) + "[" + download_->GetErrorText() + "]");
        return;
    }
    TrimStreamTrailingNulls(stream);
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    if (!reader_.Load(stream, download_->GetCharset())) {
        Refuse("RSS频道内容无法读取：" + UrlForLog(url_) + "[" + reader_.ErrorText() + "]");
        return;
    }
    // Items are kept by their titles: a feed of untitled items (only a
    // description each) would store nothing without a word.
    if (reader_.Items().empty() && reader_.UntitledItems() != 0) {
        Refuse("RSS频道内容无法读取：" + UrlForLog(url_) + "[订阅源的" + std::to_string(reader_.UntitledItems()) +
               "个条目都没有标题，这里只收取有标题的条目]");
        return;
    }
    if (auto* own = dynamic_cast<CRssChannel*>(channel_.Get()))
        own->SetFetchRefusal({});
}

void CDownChannel::Refuse(const std::string& text)
{
    TRACE_LOG(TraceLevel::Warning, "%s", text.c_str());
    if (auto* own = dynamic_cast<CRssChannel*>(channel_.Get()))
        own->SetFetchRefusal(text);
}

void CDownChannel::OnAfterRun()
{
    manager_->QueueAppend(this);
}

bool CDownChannel::IsAutoDelete()
{
    return autoDelete_;
}

void CDownChannel::Destroy()
{
    delete this;
}

bool CDownChannel::IsSame(IRunObject* other)
{
    auto* job = dynamic_cast<CDownChannel*>(other);
    return job && SameObject(channel_, job->channel_);
}

bool CDownChannel::IsSameObject(IUnknown* object)
{
    return SameObject(channel_, object);
}

void CDownChannel::Cancel()
{
    cancelled_ = true;
    cancelEvent_->store(true);
}

namespace {

// What a channel already holds, read once per job. Two items are one when
// both carry a guid and the guids match; when either has none, when their
// link and title both match. A link alone is no identity: a journal's feed
// gives every article of an issue the address, and keyed on it all
// but the first were dropped without a word. Rows stored before guids were
// kept have none, so a guid-carrying item still meets its older copy by
// link and title.
class StoredItems {
public:
    StoredItems(const SqlConnection& db, int channelId)
    {
        db.ForEach("SELECT Title, Link, Guid FROM Item WHERE CNID=?", {channelId},
                   [&](int, const char* const* values, const int* lengths) {
                       const auto text = [&](int i) {
                           return values[i] ? std::string_view(values[i], static_cast<std::size_t>(lengths[i]))
                                            : std::string_view();
                       };
                       const std::string key = Key(text(0), text(1));
                       keys_.insert(key);
                       if (values[2])
                           guids_.emplace(text(2));
                       else
                           keysWithoutGuid_.insert(key);
                       return 1;
                   });
    }

    // True the first time an item is seen; it is then remembered.
    bool Add(const tagRssItem& item)
    {
        std::string key = Key(item.Title, item.Link);
        if (item.Guid.empty()) {
            if (!keys_.insert(key).second)
                return false;
            keysWithoutGuid_.insert(std::move(key));
            return true;
        }
        if (keysWithoutGuid_.contains(key) || !guids_.insert(item.Guid).second)
            return false;
        keys_.insert(std::move(key));
        return true;
    }

private:
    // A title never holds a zero byte (XML text cannot), so the pair is
    // unambiguous.
    static std::string Key(std::string_view title, std::string_view link)
    {
        std::string key(link);
        key += '\0';
        key += title;
        return key;
    }

    std::unordered_set<std::string> guids_;
    // Link and title of every item, and of those without a guid.
    std::unordered_set<std::string> keys_;
    std::unordered_set<std::string> keysWithoutGuid_;
};

Variant TextOrNull(const std::string& text)
{
    return text.empty() ? Variant() : Variant(text);
}

} // namespace

void CDownChannel::AppendItems(ISqlDatabase* database)
{
    const SqlConnection db{CComPtr<ISqlDatabase>(database)};
    const double now = OleDateNow();
    const int id = static_cast<int>(channelId_);
    StoredItems stored(db, id);
    // One text for every row, so the connection prepares it once per job.
    static const std::string insert = "INSERT INTO Item(CNID,Title,DownTime,Link,Description,Author,Comments,PubDate,"
                                      "Guid) VALUES(?,?,?,?,?,?,?,?,?);";
    const std::vector<tagRssItem>& items = reader_.Items();
    // Feeds list their newest item first: stored from the last to the
    // first, the newest gets the highest id, which the trim below keeps and
    // the list shows first.
    auto item = items.rbegin();
    // Asked before any transaction: the channel answers under the feed
    // manager's lock, which a window thread may hold while it waits to write
    // (a property saved during the fetch); asked inside, each waited for the
    // other until the window's write failed as locked.
    ULONG itemMax = 0;
    const bool trimmed = SUCCEEDED(channel_->get_ItemMax(&itemMax)) && itemMax > 0;
    for (;;) {
        // Each batch is a transaction of its own, so another writer (the
        // user marking an item read) waits a moment at most. A stop ends the
        // loop between items; what was stored until then stays, trimmed and
        // with the channel's time set like after any download.
        SqlTransaction transaction(db);
        std::uint32_t batch = 0;
        for (; item != items.rend() && !cancelled_ && batch < kAppendBatch; ++item) {
            if (!stored.Add(*item))
                continue;
            db.Execute(insert, {id, item->Title, Variant::Date(now), TextOrNull(item->Link),
                                TextOrNull(item->Description), TextOrNull(item->Author), TextOrNull(item->Comments),
                                item->PubDate >= 0 ? Variant::Date(item->PubDate) : Variant(), TextOrNull(item->Guid)});
            ++batch;
        }
        const bool last = item == items.rend() || cancelled_;
        if (last) {
            // 0 keeps every item.
            if (inserted_ + batch > 0 && trimmed)
                db.Execute("DELETE FROM Item WHERE ITID IN(SELECT ITID FROM Item WHERE CNID=? ORDER BY ITID DESC "
                           "LIMIT ?, 2147483647);",
                           {id, static_cast<std::int32_t>(itemMax)});
            db.Execute("UPDATE Channel SET LastDownTime=? WHERE ROWID=?;", {Variant::Date(now), id});
        }
        transaction.Commit();
        inserted_ += batch;
        if (last)
            return;
    }
}
