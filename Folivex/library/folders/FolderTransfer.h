#pragma once
// Folders and records on their way onto the folder tree: the folder blocks
// of the clipboard and of a drag (format "__FolderData_DragDrop__"), and the
// drop effect a target gives.
//
// A folder block names the folder by its id together with the identity
// ("TID") of the database it comes from. A tree item handle would mean
// something only inside the tree that wrote it and only until that tree is
// rebuilt; an id with the database's identity can be checked by any reader:
// a block of another database (or another running copy of the program with
// another database) is refused, and a block whose folder is gone is refused
// by the tree that looks the id up.
//
//   clipboard block, 20 bytes          drag block, 24 bytes
//   offset size                        offset size
//        0   16  database identity          0    4  int32 folder id
//       16    4  int32 folder id            4   16  database identity
//                                          20    4  zero
//
// Little-endian, packed; the GUID as its structure (Data1, Data2, Data3 in
// little-endian, Data4 as bytes).

#include "Platform/ComBase.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::size_t kFolderClipboardBlockSize = 20;
inline constexpr std::size_t kFolderDragBlockSize = 24;

std::vector<std::uint8_t> WriteFolderClipboardBlock(const GUID& database, std::int32_t folderId);
std::vector<std::uint8_t> WriteFolderDragBlock(const GUID& database, std::int32_t folderId);

enum class FolderBlockStatus {
  kValid,
  // Not the size of its kind.
  kMalformed,
  // Written for another database.
  kForeignDatabase,
  // The open database has no identity: no block can be told to be its own.
  kNoIdentity,
};

struct FolderBlockReading {
  FolderBlockStatus status = FolderBlockStatus::kMalformed;
  std::int32_t folderId = 0;
};

FolderBlockReading ReadFolderClipboardBlock(std::span<const std::uint8_t> bytes, const GUID& database);
FolderBlockReading ReadFolderDragBlock(std::span<const std::uint8_t> bytes, const GUID& database);

// The text of a refused folder block, for the message box.
const char* FolderBlockRefusalText(FolderBlockStatus status);
// A block whose folder is no longer in the tree (deleted, or the tree was
// built again for another database since).
inline constexpr const char* kStaleFolderBlockText = "要粘贴的目录已经不存在，不能粘贴！";

enum class DropEffect { kNone, kCopy, kMove, kLink };

// What the drop decision reads about the target and what is dragged.
struct FolderDropContext {
  // The point is on an item, and that item is the tree's first root item.
  bool onItem = false;
  bool firstRootItem = false;
  // The target item carries a folder (not a virtual node or a strategy).
  bool targetIsFolder = false;
  std::int32_t targetId = 0;
  // The target is the favourites (5) or lies below it; is one of the alert
  // folders 6 to 10 or lies below one.
  bool targetInFavourites = false;
  bool targetAlert = false;

  // A folder is dragged: it is the target or the target is its parent; the
  // target lies below it.
  bool folderDragged = false;
  bool targetIsDraggedOrParent = false;
  bool targetBelowDragged = false;

  // Records are dragged from `sourceFolder`.
  bool recordsDragged = false;
  std::int32_t sourceFolder = 0;
  bool ctrl = false;
  bool shift = false;
};

DropEffect FolderDropEffect(const FolderDropContext& context);
