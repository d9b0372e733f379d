#include "rss/DownChannel.h"

#include <mutex>
#include <vector>

#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"
#include "SRC/ErrorManager.h"
#include "SRC/ParseURL.h"
#include "SRC/UrlForLog.h"
#include "SRC/TraceLog.h"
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

void TrimStreamTrailingNulls(IStream* stream)
{
    std::uint64_t size = 0;
    if (FAILED(stream->Seek(0, STREAM_SEEK_END, &size)) || size < 32)
        return;
    std::uint8_t tail[32];
    ULONG read = 0;
    if (FAILED(stream->Seek(-32, STREAM_SEEK_END, nullptr)) || FAILED(stream->Read(tail, 32, &read)) || read != 32)
        return;
    std::uint64_t zeros = 0;
    while (zeros < 32 && tail[31 - zeros] == 0)
        ++zeros;
    if (zeros != 0)
        stream->SetSize(size - zeros);
}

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
        TRACE_LOG(TraceLevel::Warning, "RSS地址不是http或https地址，不能收取：%s", UrlForLog(url_).c_str());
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
        TRACE_LOG(TraceLevel::Warning, "RSS频道下载失败：%s[%s]", UrlForLog(url_).c_str(),
                  ErrorManager::GetErrorText().c_str());
        return;
    }
    TrimStreamTrailingNulls(stream);
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    if (!reader_.Load(stream))
        TRACE_LOG(TraceLevel::Warning, "RSS频道内容无法读取：%s[%s]", UrlForLog(url_).c_str(),
                  reader_.ErrorText().c_str());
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

void CDownChannel::AppendItems(CCommandWrapEx<128>& command)
{
    const double now = OleDateNow();
    const int id = static_cast<int>(channelId_);
    std::uint32_t inserted = 0;
    const std::vector<tagRssItem>& items = reader_.Items();
    // Feeds list their newest item first: stored from the last to the
    // first, the newest gets the highest id, which the trim below keeps and
    // the list shows first.
    for (auto item = items.rbegin(); item != items.rend() && !cancelled_; ++item) {
        command.ClearParameters();
        std::int32_t count = 0;
        if (!item->Link.empty()) {
            command.AddParameter(item->Link);
            count = command.ExecuteInt("SELECT count(*) FROM Item WHERE CNID=%d AND Link=?", id);
        } else {
            command.AddParameter(item->Title);
            count = command.ExecuteInt("SELECT count(*) FROM Item WHERE CNID=%d AND Title=? AND Link is null", id);
        }
        if (count > 0)
            continue;

        command.ClearParameters();
        std::string columns;
        std::string values;
        const auto addText = [&](const char* column, const std::string& text) {
            columns += column;
            values += ",?";
            command.AddParameter(text);
        };
        const auto addDate = [&](const char* column, double date) {
            columns += column;
            values += ",?";
            command.AddDateParameter(date);
        };
        addText(",Title", item->Title);
        addDate(",DownTime", now);
        if (!item->Link.empty())
            addText(",Link", item->Link);
        if (!item->Description.empty())
            addText(",Description", item->Description);
        if (!item->Author.empty())
            addText(",Author", item->Author);
        if (!item->Comments.empty())
            addText(",Comments", item->Comments);
        if (item->PubDate >= 0)
            addDate(",PubDate", item->PubDate);
        command.Execute("INSERT INTO Item(CNID%s) VALUES(%d%s);", columns.c_str(), id, values.c_str());
        ++inserted;
    }
    command.ClearParameters();

    std::string sql;
    ULONG itemMax = 0;
    // 0 keeps every item.
    if (inserted > 0 && SUCCEEDED(channel_->get_ItemMax(&itemMax)) && itemMax > 0)
        sql = FormatSql("DELETE FROM Item WHERE ITID IN(SELECT ITID FROM Item WHERE CNID=%d ORDER BY ITID DESC LIMIT "
                        "%d, 2147483647);",
                        id, static_cast<int>(itemMax));
    sql += FormatSql("UPDATE Channel SET LastDownTime=%f WHERE ROWID=%d;", now, id);
    command.Execute("%s", sql.c_str());
    inserted_ = inserted;
}
