// Any bytes on the clipboard or in a drop under the record block's format.
// The block is read three ways: as its own database would (the identity taken
// from its first bytes), as another database would, and as a database
// without an identity. A block taken must have exactly as many ids as its
// size holds, each id the little-endian number at its place, and must write
// back to the same bytes; a block refused must hand on no ids.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "Folivex/library/records/RecordBlock.h"

namespace {

constexpr GUID kOtherDatabase = GuidLiteral("{01020304-0506-0708-090A-0B0C0D0E0F10}");

std::uint32_t Le32(const std::uint8_t* in) {
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
         std::uint32_t{in[3]} << 24;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// What the bytes say, worked out apart from the reader.
bool SizeMatchesCount(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kRecordBlockHeaderSize) return false;
  const std::uint32_t count = Le32(bytes.data() + 25);
  if (count > 0x7FFFFFFFu) return false;
  return bytes.size() - kRecordBlockHeaderSize == std::uint64_t{count} * 4;
}

GUID IdentityOf(std::span<const std::uint8_t> bytes) {
  GUID guid{};
  guid.Data1 = Le32(bytes.data());
  guid.Data2 = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
  guid.Data3 = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
  std::memcpy(guid.Data4, bytes.data() + 8, 8);
  return guid;
}

void ReadAs(std::span<const std::uint8_t> bytes, const GUID& database) {
  const RecordBlockReading reading = ReadRecordBlock(bytes, database);
  RecordBlockStatus expected = RecordBlockStatus::kMalformed;
  if (SizeMatchesCount(bytes)) {
    if (database == GUID_NULL)
      expected = RecordBlockStatus::kNoIdentity;
    else if (!(IdentityOf(bytes) == database))
      expected = RecordBlockStatus::kForeignDatabase;
    else
      expected = RecordBlockStatus::kValid;
  }
  Check(reading.status == expected);
  if (reading.status != RecordBlockStatus::kValid) {
    Check(reading.block.ids.empty());
    return;
  }
  const LiteratureClipboardData& block = reading.block;
  Check(block.database == database);
  Check(kRecordBlockHeaderSize + 4 * block.ids.size() == bytes.size());
  Check(block.sourceFolder == static_cast<std::int32_t>(Le32(bytes.data() + 16)));
  Check(block.mode == static_cast<std::int32_t>(Le32(bytes.data() + 20)));
  Check(block.flag == bytes[24]);
  for (std::size_t i = 0; i < block.ids.size(); ++i)
    Check(block.ids[i] == static_cast<std::int32_t>(Le32(bytes.data() + kRecordBlockHeaderSize + 4 * i)));
  const std::vector<std::uint8_t> written = WriteRecordBlock(block);
  Check(written.size() == bytes.size() && std::memcmp(written.data(), bytes.data(), bytes.size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the given size, so that ASan sees any read past it.
  const std::vector<std::uint8_t> copy(data, data + size);
  const std::span<const std::uint8_t> bytes(copy.data(), copy.size());
  if (bytes.size() >= 16) {
    const GUID own = IdentityOf(bytes);
    if (!(own == GUID_NULL)) ReadAs(bytes, own);
  }
  ReadAs(bytes, kOtherDatabase);
  ReadAs(bytes, GUID_NULL);
  return 0;
}
