#pragma once
// A copy of one file that can be watched and stopped, and that keeps the
// holes of a sparse file: only the source's data ranges are copied (through
// the kernel where the file systems allow it), the rest stays a hole. A
// stopped or failed copy removes what it had written.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace FolIO {

// Told the bytes of the source passed so far and its size, after each
// chunk; false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

enum class CopyEnd { Copied, Stopped };

// Copies `source` to `target`, which must not exist yet. Failures throw
// CComError (STG_E_WRITEFAULT, with the path); a stop returns Stopped.
CopyEnd CopyFileKeepingHoles(const std::filesystem::path& source, const std::filesystem::path& target,
                             const CopyProgress& progress = {});

} // namespace FolIO
