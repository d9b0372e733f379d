/*
 * Copies a file one data range at a time: lseek finds the next range of the source, and it goes
 * over in chunks to the same offsets of a new target, so what is skipped stays a hole. Chunks go
 * through the kernel until it declines one, then through a buffer. The target's size is set last,
 * and a stop or an error after its creation closes and deletes it.
 */
#include "FolIO/FileCopy.h"

#include "Platform/ComError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace FolIO {

namespace fs = std::filesystem;

namespace {

// Small enough that progress and a stop come several times a second.
constexpr std::uint64_t kChunk = 8 * 1024 * 1024;

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }
    // Gives up the descriptor before closing it, so that the destructor or a second call cannot
    // close a number that may have been reused. A handle already closed counts as success.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Copies [from, to) of `in` to the same place of `out`, through the kernel
// while it can; false when the copy stopped.
class RangeCopier {
public:
    RangeCopier(int in, int out) : in_(in), out_(out) {}

    // Returns the bytes copied (0 at the source's end), -1 with errno set.
    ssize_t Chunk(std::uint64_t at, std::uint64_t length)
    {
        if (kernel_) {
            loff_t inAt = static_cast<loff_t>(at);
            loff_t outAt = static_cast<loff_t>(at);
            const ssize_t copied = ::copy_file_range(in_, &inAt, out_, &outAt, length, 0);
            if (copied >= 0)
                return copied;
            // These errors are taken as the kernel declining this pair of files: the same range is
            // copied through the buffer instead, and later chunks go there directly.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return -1;
            kernel_ = false;
        }
        // At most 1 MiB a call, so the result may be less than was asked for; the caller goes on
        // from the count returned.
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1024 * 1024)));
        const ssize_t read = ::pread(in_, buffer_.data(), buffer_.size(), static_cast<off_t>(at));
        if (read <= 0)
            return read;
        // pwrite may take only part of the buffer.
        for (ssize_t written = 0; written < read;) {
            const ssize_t n = ::pwrite(out_, buffer_.data() + written, static_cast<std::size_t>(read - written),
                                       static_cast<off_t>(at) + written);
            if (n < 0)
                return -1;
            written += n;
        }
        return read;
    }

private:
    int in_;
    int out_;
    bool kernel_ = true;
    std::vector<char> buffer_;
};

[[noreturn]] void Fail(const std::string& what, const fs::path& path)
{
    throw CComError(STG_E_WRITEFAULT, what + "：" + path.string());
}

} // namespace

CopyEnd CopyFileKeepingHoles(const fs::path& source, const fs::path& target, const CopyProgress& progress)
{
    FileHandle in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        Fail("不能读取附件文件", source);
    struct stat status {};
    if (::fstat(in.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        Fail("不能读取附件文件", source);
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);

    // O_EXCL makes an existing target fail here, outside the try block, so the cleanup cannot
    // delete a file that this call did not create.
    FileHandle out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.Get() < 0)
        Fail("不能复制附件文件", target);
    const auto removeTarget = [&] {
        out.Close();
        std::error_code ignored;
        fs::remove(target, ignored);
    };
    try {
        RangeCopier copier(in.Get(), out.Get());
        std::uint64_t at = 0;
        while (at < size) {
            // The next data range; a file system without hole queries has
            // data everywhere.
            off_t data = ::lseek(in.Get(), static_cast<off_t>(at), SEEK_DATA);
            // No data from here to the end: the rest is a hole, left to ftruncate.
            if (data < 0 && errno == ENXIO)
                break;
            off_t hole = data < 0 ? static_cast<off_t>(size) : ::lseek(in.Get(), data, SEEK_HOLE);
            if (data < 0)
                data = static_cast<off_t>(at);
            if (hole < 0)
                hole = static_cast<off_t>(size);
            // In a 40 MiB file with data at 0-4 and 20-30 MiB, `at` jumps from 4 to 20, the second
            // range is asked for as 8 and then 2 MiB, and ftruncate adds the last 10.
            at = static_cast<std::uint64_t>(data);
            const std::uint64_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), size);
            while (at < end) {
                const ssize_t copied = copier.Chunk(at, std::min(kChunk, end - at));
                if (copied < 0)
                    Fail("不能复制附件文件", target);
                if (copied == 0) {
                    // The source became shorter meanwhile.
                    at = size;
                    break;
                }
                at += static_cast<std::uint64_t>(copied);
                if (progress && !progress(at, size)) {
                    removeTarget();
                    return CopyEnd::Stopped;
                }
            }
        }
        // A hole at the end is no data range: the size makes it.
        if (::ftruncate(out.Get(), static_cast<off_t>(size)) != 0 || !out.Close())
            Fail("不能写入附件文件", target);
    } catch (...) {
        removeTarget();
        throw;
    }
    // An empty file or one ending in a hole has not reported its full size yet. The answer is
    // ignored, as the copy is complete.
    if (progress)
        progress(size, size);
    return CopyEnd::Copied;
}

} // namespace FolIO
