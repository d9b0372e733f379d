#pragma once
// The file behind the shared settings: one JSON document per user that every
// process of the system reads and writes.
//
// Readers take the file as it is: writers replace it whole by renaming a
// finished copy over it, so a reader never sees half a write. Writers hold an
// exclusive lock on a lock file beside it while they read, change and
// replace, so two processes that write at once both keep their change. A
// process reads the file again when it changed since its last read.
//
// The file may hold the proxy password; it is created readable by its owner
// only, in a folder only the owner can enter, and a replacement keeps the
// mode the file has.

#include <json/value.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>

namespace FolIO {

class SharedSettingsStore {
public:
    // FOLIVEX_SHARED_SETTINGS names the file when it is set (tests give each
    // run its own); else "folivex/SharedSettings.json" in the user's
    // configuration folder (Platform::BaseFolder: $XDG_CONFIG_HOME when it
    // is absolute, else ~/.config).
    static std::filesystem::path DefaultPath();

    explicit SharedSettingsStore(std::filesystem::path path);

    // The document as it is in the file now; an empty object when the file
    // does not exist yet. A file that is not such a document throws
    // CComError naming it: its content is kept for the user to repair.
    Json::Value Read();
    // Reads the file under the lock, lets `change` edit the document and
    // writes it back. Nothing is written when reading or `change` throws.
    void Update(const std::function<void(Json::Value&)>& change);

    const std::filesystem::path& Path() const { return path_; }

private:
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        off_t size = -1;
        bool operator==(const FileIdentity& o) const;
    };

    // The file's identity, or a default identity when it is missing.
    FileIdentity Identify() const;
    Json::Value Parse() const;
    void Write(const Json::Value& document) const;

    const std::filesystem::path path_;
    std::mutex lock_;
    Json::Value cache_;
    FileIdentity cached_;
    bool haveCache_ = false;
};

} // namespace FolIO
