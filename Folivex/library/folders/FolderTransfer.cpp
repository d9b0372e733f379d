#include "Folivex/library/folders/FolderTransfer.h"

#include <cstring>

namespace {

constexpr std::size_t kGuidSize = 16;

void PutInt32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetUint32(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
}

void PutGuid(std::uint8_t* out, const GUID& guid) {
  PutInt32(out, guid.Data1);
  out[4] = static_cast<std::uint8_t>(guid.Data2);
  out[5] = static_cast<std::uint8_t>(guid.Data2 >> 8);
  out[6] = static_cast<std::uint8_t>(guid.Data3);
  out[7] = static_cast<std::uint8_t>(guid.Data3 >> 8);
  std::memcpy(out + 8, guid.Data4, 8);
}

GUID GetGuid(const std::uint8_t* in) {
  GUID guid{};
  guid.Data1 = GetUint32(in);
  guid.Data2 = static_cast<std::uint16_t>(in[4] | in[5] << 8);
  guid.Data3 = static_cast<std::uint16_t>(in[6] | in[7] << 8);
  std::memcpy(guid.Data4, in + 8, 8);
  return guid;
}

FolderBlockReading Check(const GUID& written, std::int32_t folderId, const GUID& database) {
  if (database == GUID_NULL) return {FolderBlockStatus::kNoIdentity, 0};
  if (!(written == database)) return {FolderBlockStatus::kForeignDatabase, 0};
  return {FolderBlockStatus::kValid, folderId};
}

}  // namespace

std::vector<std::uint8_t> WriteFolderClipboardBlock(const GUID& database, std::int32_t folderId) {
  std::vector<std::uint8_t> bytes(kFolderClipboardBlockSize);
  PutGuid(bytes.data(), database);
  PutInt32(bytes.data() + kGuidSize, static_cast<std::uint32_t>(folderId));
  return bytes;
}

std::vector<std::uint8_t> WriteFolderDragBlock(const GUID& database, std::int32_t folderId) {
  std::vector<std::uint8_t> bytes(kFolderDragBlockSize);
  PutInt32(bytes.data(), static_cast<std::uint32_t>(folderId));
  PutGuid(bytes.data() + 4, database);
  return bytes;
}

FolderBlockReading ReadFolderClipboardBlock(std::span<const std::uint8_t> bytes, const GUID& database) {
  if (bytes.size() != kFolderClipboardBlockSize) return {};
  return Check(GetGuid(bytes.data()), static_cast<std::int32_t>(GetUint32(bytes.data() + kGuidSize)), database);
}

FolderBlockReading ReadFolderDragBlock(std::span<const std::uint8_t> bytes, const GUID& database) {
  if (bytes.size() != kFolderDragBlockSize) return {};
  return Check(GetGuid(bytes.data() + 4), static_cast<std::int32_t>(GetUint32(bytes.data())), database);
}

const char* FolderBlockRefusalText(FolderBlockStatus status) {
  switch (status) {
    case FolderBlockStatus::kForeignDatabase:
      return "这个目录来自另一个数据库，不能粘贴到当前数据库！";
    case FolderBlockStatus::kNoIdentity:
      return "当前数据库没有标识，不能确认这个目录来自当前数据库，不能粘贴！";
    case FolderBlockStatus::kMalformed:
      return "剪贴板中的目录数据已经损坏，不能粘贴！";
    default:
      return "";
  }
}

DropEffect FolderDropEffect(const FolderDropContext& c) {
  if (!c.onItem || c.firstRootItem) return DropEffect::kNone;
  if (c.folderDragged) {
    if (c.targetIsDraggedOrParent || !c.targetIsFolder) return DropEffect::kNone;
    if (c.targetBelowDragged || c.targetInFavourites || c.targetAlert) return DropEffect::kNone;
    return DropEffect::kMove;
  }
  if (c.recordsDragged) {
    if (!c.targetIsFolder || c.targetAlert) return DropEffect::kNone;
    if (c.sourceFolder == c.targetId) return DropEffect::kNone;
    if (c.targetInFavourites) return DropEffect::kLink;
    if (c.ctrl && c.shift) return DropEffect::kLink;
    if (c.ctrl) return DropEffect::kCopy;
    return DropEffect::kMove;
  }
  return DropEffect::kNone;
}
