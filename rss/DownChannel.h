#pragma once
// CDownChannel: the work item that updates one channel. A pool worker
// downloads the channel's feed and parses it; the download manager's append
// thread then stores the new items (AppendItems) and deletes the job, whose
// destructor raises the channel's final events (emFinish, then
// ChannelFinish with the number of items stored).
//
// A job the pool drops unstarted, or one whose manager has no append thread,
// is deleted by the pool: it ends with ChannelFinish 0.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/ComPtr.h"
#include "SRC/Download.h"
#include "SRC/RunObject.h"
#include "rss/IRssChannel.h"
#include "rss/RssReader.h"

class CRssDownManager;
struct ISqlDatabase;

class CDownChannel final : public IRunObject {
public:
    // The bounds of every feed download: the largest body (as inflated), the
    // whole call, and the slowest speed kept up for a while.
    struct TransferBounds {
        std::uint64_t maxBodyBytes;
        std::chrono::milliseconds deadline;
        long minSpeed;  // bytes a second
        std::chrono::seconds minSpeedTime;
    };
    // For the jobs started after the call (tests shorten them).
    static void SetTransferBounds(const TransferBounds& bounds);
    static TransferBounds GetTransferBounds();

    CDownChannel(CRssDownManager* manager, IRssChannel* channel);
    ~CDownChannel();
    CDownChannel(const CDownChannel&) = delete;
    CDownChannel& operator=(const CDownChannel&) = delete;

    void OnBeforeRun() override;
    void Run() override;
    bool IsAutoDelete() override;
    void Destroy() override;
    bool IsSame(IRunObject* other) override;
    bool IsSameObject(IUnknown* object) override;
    void Cancel() override;
    // Hands the job to the append thread once the worker let go of it.
    void OnAfterRun() override;

    // Items stored in one transaction of the append.
    static constexpr std::uint32_t kAppendBatch = 500;

    // On the append thread, through its connection: stores the parsed items
    // that are new, kAppendBatch to a transaction, then trims the channel to
    // ItemMax and sets LastDownTime. A cancel stops it between two items.
    // Raises CComError when a statement fails: the batches committed before
    // stay and are counted.
    void AppendItems(ISqlDatabase* database);

    IRssChannel* Channel() const { return channel_; }

private:
    // Logs why the download stores nothing and keeps it on the channel.
    void Refuse(const std::string& text);

    CRssDownManager* manager_;
    CComPtr<IRssChannel> channel_;
    DownloadStopFlag cancelEvent_;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<CDownload> download_;
    ULONG channelId_ = 0;
    std::string url_;
    CRssReader reader_;
    std::atomic<bool> autoDelete_{true};
    std::uint32_t inserted_ = 0;
};
