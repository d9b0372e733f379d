/*
 * Writes an export through a stdio stream into a temporary file and swaps it in for the target
 * only at the commit. Writers append text or use the stream directly, and report their progress
 * between steps, which is also where a cancel is noticed. The commit closes the stream, settles
 * the race with a cancel, and only then replaces the target. That race lives in one atomic state,
 * because a cancel may come from another thread while the writer is still at work.
 */
#include "FolIO/export/ExportFile.h"

#include "FolIO/IExportManage.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"

#include <cstdio>
#include <unistd.h>

namespace FolIO {

namespace {

// A write-only stream over an open file, enough for the XML writer: write,
// seek and size.
class FileStream final : public CComObjectRoot<IStream> {
public:
    explicit FileStream(std::FILE* file) : file_(file) {}
    ~FileStream() override { Close(); }

    // What was written goes into the file.
    bool Flush() { return file_ && std::fflush(file_) == 0; }

    bool Close()
    {
        // The destructor calls this again after a commit; the handle is null by then and nothing
        // is left to do.
        if (!file_)
            return true;
        // fflush hands the stdio buffer to the system and fsync sends it to the disk, so both must
        // precede fclose. When either fails, fclose still runs and releases the handle, and the
        // result is false.
        const bool flushed = std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return flushed && closed;
    }

    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }

    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override
    {
        if (!file_)
            return E_UNEXPECTED;
        const std::size_t done = std::fwrite(buffer, 1, size, file_);
        if (written)
            *written = static_cast<ULONG>(done);
        return done == size ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition) override
    {
        if (!file_)
            return E_UNEXPECTED;
        const int whence = origin == STREAM_SEEK_SET ? SEEK_SET : origin == STREAM_SEEK_CUR ? SEEK_CUR : SEEK_END;
        if (::fseeko(file_, move, whence) != 0)
            return STG_E_SEEKERROR;
        if (newPosition)
            *newPosition = static_cast<std::uint64_t>(::ftello(file_));
        return S_OK;
    }

    HRESULT SetSize(std::uint64_t size) override
    {
        if (!file_)
            return E_UNEXPECTED;
        // Buffered bytes go out first, since ftruncate works on the descriptor and knows nothing
        // of what stdio still holds.
        return std::fflush(file_) == 0 && ::ftruncate(fileno(file_), static_cast<off_t>(size)) == 0 ? S_OK
                                                                                                    : STG_E_WRITEFAULT;
    }

    HRESULT CopyTo(IStream*, std::uint64_t, std::uint64_t*, std::uint64_t*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(std::uint64_t, std::uint64_t, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(std::uint64_t, std::uint64_t, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::FILE* file_;
};

[[noreturn]] void CannotWrite(const std::filesystem::path& target)
{
    throw CComError(STG_E_WRITEFAULT, "无法写入文件“" + target.string() + "”");
}

} // namespace

void ExportRun::Cancel()
{
    // Each exchange succeeds from one state only. If Finish wins the race, the first fails and the
    // second marks the cancel as late; a repeated Cancel matches neither and changes nothing.
    int writing = kWriting;
    if (!state_.compare_exchange_strong(writing, kCancelled)) {
        int finished = kFinished;
        state_.compare_exchange_strong(finished, kFinishedThenCancelled);
    }
}

void ExportRun::ThrowIfCancelled() const
{
    if (Cancelled())
        throw CComError(E_ABORT, kExportCancelledText);
}

bool ExportRun::Finish()
{
    int writing = kWriting;
    // A failed exchange leaves the state it found in `writing`.
    return state_.compare_exchange_strong(writing, kFinished) || writing != kCancelled;
}

ExportFile::ExportFile(std::filesystem::path target, ExportRun* run)
    : target_(std::move(target)), run_(run), replacement_(target_)
{
    std::FILE* file = replacement_.Ready() ? std::fopen(replacement_.Temporary().c_str(), "wb") : nullptr;
    if (!file)
        throw CComError(STG_E_ACCESSDENIED, "无法创建文件“" + target_.string() + "”");
    stream_ = CComPtr<IStream>(MakeComObject<FileStream>(file));
}

// The stream closes before the replacement removes a temporary that was not
// committed: the members go in that order.
ExportFile::~ExportFile() = default;

void ExportFile::CheckCancel() const
{
    if (run_)
        run_->ThrowIfCancelled();
}

void ExportFile::Write(std::string_view text)
{
    if (run_)
        run_->ThrowIfCancelled();
    if (FAILED(stream_->Write(text.data(), static_cast<ULONG>(text.size()), nullptr)))
        CannotWrite(target_);
}

void ExportFile::Written(std::int64_t done, std::int64_t total, const std::function<void()>& flushWriter)
{
    if (!run_)
        return;
    run_->ThrowIfCancelled();
    // A total of zero or less stops here, before the division below. The cancel check stands above
    // it, so it also works for a run without a listener.
    if (!run_->Listener() || total <= 0)
        return;
    // Rounded down: of 250 items, 37 give 14, while 38 and 39 both give 15, so 39 is not reported
    // again. The share starts at -1, which lets a first report of 0 through.
    const std::int64_t share = done >= total ? 100 : done * 100 / total;
    if (share <= reportedShare_)
        return;
    if (flushWriter)
        flushWriter();
    // The order matters: the writer's own text enters the stream, the stream empties into the
    // file, and only then does the listener hear of it.
    if (!static_cast<FileStream*>(stream_.Get())->Flush())
        CannotWrite(target_);
    reportedShare_ = share;
    run_->Listener()(done, total);
}

void ExportFile::Commit()
{
    // Closing comes before Finish, so a disk error surfaces while the run still counts as writing,
    // and the temporary is complete before it can replace the target.
    if (!static_cast<FileStream*>(stream_.Get())->Close())
        CannotWrite(target_);
    // The last moment a 取消 still keeps the file from the target's place.
    if (run_ && !run_->Finish())
        throw CComError(E_ABORT, kExportCancelledText);
    if (!replacement_.Commit())
        CannotWrite(target_);
}

} // namespace FolIO
