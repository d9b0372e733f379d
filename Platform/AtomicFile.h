#pragma once
// Replacing a user's file whole: the new content is written beside the file,
// flushed to disk and renamed over it, so that a reader or a crash finds the
// old content or the new one, never a part. The new file keeps the replaced
// file's permissions and, where this process may set them, its owner and
// group; a file that did not exist gets the permissions its writer asks for
// (any new file's by default), less the umask as open() gives them. The
// folder must exist.

#include <filesystem>
#include <functional>
#include <string_view>

#include <sys/types.h>

namespace Platform {

// The permissions of a new file: any file of the user's, or one only the
// user may read and write (a secret, the user's own settings).
inline constexpr mode_t kNewFileMode = 0666;
inline constexpr mode_t kUserOnlyFileMode = 0600;

// One replacement in progress: an empty temporary file beside the target,
// readable by its owner alone until Commit. A writer that writes a file by
// its name (a database, a package, a copy) writes Temporary(); Commit puts
// it in the target's place. Dropped without Commit, the temporary goes and
// the target is untouched.
class CFileReplacement {
public:
    explicit CFileReplacement(std::filesystem::path target, mode_t newFileMode = kNewFileMode);
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // False when the temporary could not be made (a missing or read-only
    // folder); Commit then fails.
    bool Ready() const { return !temporary_.empty(); }
    const std::filesystem::path& Temporary() const { return temporary_; }
    const std::filesystem::path& Target() const { return target_; }

    // Gives the temporary the target's permissions and owner, flushes it and
    // the folder to disk and renames it over the target. False when any step
    // failed; the target is then unchanged.
    bool Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    mode_t newFileMode_;
    bool committed_ = false;
};

// Replaces the file's content with the bytes.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           mode_t newFileMode = kNewFileMode);

// Replaces the file with what `write` writes at the temporary path it is
// given; `write` answers whether it wrote it all.
bool ReplaceFileThrough(const std::filesystem::path& target,
                        const std::function<bool(const std::filesystem::path& temporary)>& write,
                        mode_t newFileMode = kNewFileMode);

}  // namespace Platform
