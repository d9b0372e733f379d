#pragma once
// TaskStream: an import task saved into a stream and read back.
//
// The auto-update server keeps a task's bytes in its database row for years
// and hands them back to ImportManage::CreateTask, so the layout only grows
// by new versions:
//
//   "FVIT"  uint32 version (1)
//   text    plug-in or filter id ("" when the engine picks the filter)
//   int32   mode        int32 target folder id (0: none)
//   uint32  number of named values, each: text name, uint16 VARTYPE, value
//           (integers as int64, reals and dates as double, flags as one
//           byte, texts as text); objects are not saved
//   uint32  length, then the plug-in's own part (IImportPlugin::SavePolicy)
//
// Numbers are little-endian; a text is its uint32 byte length and its UTF-8
// bytes.

#include "FolIO/importmanage/ImportSource.h"
#include "Platform/IStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FolIO {

struct SavedTask {
    std::string pluginId;
    std::int32_t mode = 0;
    std::int32_t targetFolder = 0;
    TaskValues values;
    std::vector<std::uint8_t> pluginPart;
};

class TaskStream {
public:
    // Writes at the stream's position; throws CComError when it fails.
    static void Write(IStream* stream, const SavedTask& task);
    // Reads from the stream's position. A stream that holds no saved task
    // (another content, cut short, a later version) throws CComError
    // E_INVALIDARG.
    static SavedTask Read(IStream* stream);
};

} // namespace FolIO
