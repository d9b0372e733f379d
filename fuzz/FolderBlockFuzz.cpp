// Any bytes on the clipboard or in a drop under the folder format. Both
// kinds of block are read as their own database would (the identity taken
// from the bytes), as another database would and as a database without an
// identity. A block taken must have its kind's size and name the folder at
// its place, and must write back to the same bytes (the drag block's unused
// tail aside); a block refused hands on no folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "Folivex/library/folders/FolderTransfer.h"

namespace {

constexpr GUID kOtherDatabase = GuidLiteral("{01020304-0506-0708-090A-0B0C0D0E0F10}");

std::uint32_t Le32(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
         std::uint32_t{in[3]} << 24;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

GUID GuidAt(const std::uint8_t* in) {
  GUID guid{};
  guid.Data1 = Le32(in);
  guid.Data2 = static_cast<std::uint16_t>(in[4] | in[5] << 8);
  guid.Data3 = static_cast<std::uint16_t>(in[6] | in[7] << 8);
  std::memcpy(guid.Data4, in + 8, 8);
  return guid;
}

void ReadAs(std::span<const std::uint8_t> bytes, const GUID& database, bool drag) {
  const std::size_t size = drag ? kFolderDragBlockSize : kFolderClipboardBlockSize;
  const FolderBlockReading reading =
      drag ? ReadFolderDragBlock(bytes, database) : ReadFolderClipboardBlock(bytes, database);
  FolderBlockStatus expected = FolderBlockStatus::kMalformed;
  if (bytes.size() == size) {
    const GUID written = GuidAt(bytes.data() + (drag ? 4 : 0));
    if (database == GUID_NULL)
      expected = FolderBlockStatus::kNoIdentity;
    else if (!(written == database))
      expected = FolderBlockStatus::kForeignDatabase;
    else
      expected = FolderBlockStatus::kValid;
  }
  Check(reading.status == expected);
  if (reading.status != FolderBlockStatus::kValid) {
    Check(reading.folderId == 0);
    return;
  }
  const std::int32_t id = static_cast<std::int32_t>(Le32(bytes.data() + (drag ? 0 : 16)));
  Check(reading.folderId == id);
  const std::vector<std::uint8_t> back =
      drag ? WriteFolderDragBlock(database, id) : WriteFolderClipboardBlock(database, id);
  Check(back.size() == size);
  Check(std::memcmp(back.data(), bytes.data(), drag ? 20 : size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the given size, so that ASan sees any read past it.
  const std::vector<std::uint8_t> copy(data, data + size);
  const std::span<const std::uint8_t> bytes(copy.data(), copy.size());
  for (const bool drag : {false, true}) {
    const std::size_t at = drag ? 4 : 0;
    if (bytes.size() >= at + 16) ReadAs(bytes, GuidAt(bytes.data() + at), drag);
    ReadAs(bytes, kOtherDatabase, drag);
    ReadAs(bytes, GUID_NULL, drag);
  }
  return 0;
}
