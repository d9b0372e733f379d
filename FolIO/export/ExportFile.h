#pragma once
// The file an export writes. The text goes into a temporary file beside the
// target, which replaces the target only when the whole export was written
// (Commit) and takes the old file's permissions; an export that fails on
// the way leaves the old file, or none, and no part of the new one.

#include "Platform/AtomicFile.h"
#include "Platform/ComPtr.h"
#include "Platform/IStream.h"

#include <filesystem>
#include <string_view>

namespace FolIO {

class ExportFile {
public:
    // Throws CComError naming the file when it cannot be created.
    explicit ExportFile(std::filesystem::path target);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // The temporary file as a stream, for writers that write to one.
    IStream* Stream() const { return stream_.Get(); }
    // Throws CComError when the disk does not take it.
    void Write(std::string_view text);
    // Puts the written file in the target's place; throws CComError when
    // that fails (the target then stays as it was).
    void Commit();

private:
    std::filesystem::path target_;
    Platform::CFileReplacement replacement_;
    CComPtr<IStream> stream_;
};

} // namespace FolIO
