#pragma once
// LiteratureClipboardData: the record block of the clipboard and drag format
// "__LiData_DragDrop__" (kLiDataDragDropFormat). Other running copies of the
// program read it from the clipboard, so its bytes are fixed: little-endian,
// packed, 29 + 4 × n bytes.
//
//   offset  size   field
//        0    16   the source database's identity ("TID") as a GUID structure
//       16     4   int32 source folder: the folder the list showed (0: none)
//       20     4   int32 mode: 0 drag, 1 copy, 2 cut
//       24     1   flag: for a copy whether full texts and pictures go too
//       25     4   int32 n, the number of ids that follow
//       29   4×n   int32 LIIDs in the order of the selected rows
//
// LIIDs mean something only in the database they come from: a block of
// another database would copy, move or link whatever records of this one
// happen to have those numbers. So a reader takes a block only when its
// identity is the open database's, and only when its size matches its count.

#include "Platform/ComBase.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct IUserTable;

struct LiteratureClipboardData {
    GUID database;
    std::int32_t sourceFolder = 0;
    // 0 written by a drag, 1 by copy, 2 by cut.
    std::int32_t mode = 0;
    std::uint8_t flag = 0;
    std::vector<std::int32_t> ids;
};

inline constexpr std::size_t kRecordBlockHeaderSize = 29;

std::vector<std::uint8_t> WriteRecordBlock(const LiteratureClipboardData& block);

enum class RecordBlockStatus {
    kValid,
    // Shorter than its header, a negative count, or a size that does not
    // match the count.
    kMalformed,
    // Written by another database.
    kForeignDatabase,
    // The open database has no identity, so no block can be told to be its
    // own (a zero GUID would match every database without one).
    kNoIdentity,
};

struct RecordBlockReading {
    RecordBlockStatus status = RecordBlockStatus::kMalformed;
    // Filled when the status is kValid.
    LiteratureClipboardData block;
};

// Reads a block and checks that it belongs to the database of that identity;
// GUID_NULL (no identity) refuses every block.
RecordBlockReading ReadRecordBlock(std::span<const std::uint8_t> bytes, const GUID& database);

// The database's identity: its named value "TID" as a GUID; GUID_NULL for a
// database without a readable one.
GUID GetDatabaseIdentity(IUserTable* database);

// The text of a refused block, for the error box.
const char* RecordBlockRefusalText(RecordBlockStatus status);
