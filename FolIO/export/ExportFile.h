#pragma once
// The file an export writes. The text goes into a temporary file beside the
// target, which replaces the target only when the whole export was written
// (Commit) and takes the old file's permissions; an export that fails on
// the way, or is cancelled before its file is whole, leaves the old file, or
// none, and no part of the new one.

#include "Platform/AtomicFile.h"
#include "Platform/ComPtr.h"
#include "Platform/IStream.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace FolIO {

// A running export as its caller sees it: its 取消, from any thread, and how
// much of its file is written.
class ExportRun {
public:
    // Hears that the file holds `done` of the `total` items the writer
    // counts (records, or the bytes of a text written whole), on the writing
    // thread, each time a further hundredth is in the file, and at its end.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    explicit ExportRun(Progress progress = {}) : progress_(std::move(progress)) {}
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Asks the export to end. Before the file is whole, the writing stops
    // at its next step and the export ends with E_ABORT, its file unsaved;
    // once it is whole, the file stays and CameLate says so.
    void Cancel();
    // A Cancel that came before the file was whole.
    bool Cancelled() const { return state_ == kCancelled; }
    // A Cancel that came once the file was whole.
    bool CameLate() const { return state_ == kFinishedThenCancelled; }
    // The writing thread: throws CComError(E_ABORT) once Cancelled.
    void ThrowIfCancelled() const;
    // The writing thread, with the file whole: from here on a Cancel comes
    // late. False when a Cancel came first: the file is then not to be
    // saved.
    bool Finish();

    const Progress& Listener() const { return progress_; }

private:
    enum State : int { kWriting, kCancelled, kFinished, kFinishedThenCancelled };

    Progress progress_;
    std::atomic<int> state_{kWriting};
};

class ExportFile {
public:
    // Throws CComError naming the file when it cannot be created. `run`
    // (may be null) cancels the writing and hears its progress.
    explicit ExportFile(std::filesystem::path target, ExportRun* run = nullptr);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // The temporary file as a stream, for writers that write to one.
    IStream* Stream() const { return stream_.Get(); }
    // Throws CComError when the disk does not take it, and E_ABORT once the
    // run is cancelled.
    void Write(std::string_view text);
    // Throws E_ABORT once the run is cancelled: for a writer's long work
    // before its first item is done.
    void CheckCancel() const;
    // Says that what was written so far is `done` of the writer's `total`
    // items. When a further hundredth is done (or all), a writer that keeps
    // text of its own pushes it into the stream (`flushWriter`, may be
    // empty), the text goes into the file and the run hears it. Throws
    // E_ABORT once the run is cancelled.
    void Written(std::int64_t done, std::int64_t total, const std::function<void()>& flushWriter = {});
    // Puts the written file in the target's place; throws CComError when
    // that fails (the target then stays as it was), and E_ABORT when the run
    // was cancelled before the file was whole.
    void Commit();

private:
    std::filesystem::path target_;
    ExportRun* run_;
    std::int64_t reportedShare_ = -1;
    Platform::CFileReplacement replacement_;
    CComPtr<IStream> stream_;
};

} // namespace FolIO
