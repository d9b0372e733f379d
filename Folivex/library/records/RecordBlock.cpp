/*
 * Turns a record block into its packed bytes and back, and decides whether the open database may
 * take it. The writer and the reader use the same fixed offsets, so a change to one needs the same
 * change in the other. GetDatabaseIdentity supplies the GUID that ReadRecordBlock compares with
 * the block's own, and the status of a refused reading selects its message in
 * RecordBlockRefusalText.
 */
#include "Folivex/library/records/RecordBlock.h"

#include "FolIO/IUserTable.h"
#include "Platform/ComError.h"

#include <cstring>
#include <string>

namespace {

void PutUint32(std::uint8_t* out, std::uint32_t value)
{
    // Shifts give the same byte order on any machine and need no alignment, which the count at
    // offset 25 and the ids from 29 lack: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutUint16(std::uint8_t* out, std::uint16_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t GetUint32(const std::uint8_t* in)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
           std::uint32_t{in[3]} << 24;
}

std::uint16_t GetUint16(const std::uint8_t* in) { return static_cast<std::uint16_t>(in[0] | in[1] << 8); }

} // namespace

std::vector<std::uint8_t> WriteRecordBlock(const LiteratureClipboardData& block)
{
    std::vector<std::uint8_t> bytes(kRecordBlockHeaderSize + 4 * block.ids.size());
    std::uint8_t* out = bytes.data();
    PutUint32(out, block.database.Data1);
    PutUint16(out + 4, block.database.Data2);
    PutUint16(out + 6, block.database.Data3);
    // Data4 is an array of single bytes, so it has no byte order to convert.
    std::memcpy(out + 8, block.database.Data4, 8);
    PutUint32(out + 16, static_cast<std::uint32_t>(block.sourceFolder));
    PutUint32(out + 20, static_cast<std::uint32_t>(block.mode));
    out[24] = block.flag;
    PutUint32(out + 25, static_cast<std::uint32_t>(block.ids.size()));
    for (std::size_t i = 0; i < block.ids.size(); ++i)
        PutUint32(out + kRecordBlockHeaderSize + 4 * i, static_cast<std::uint32_t>(block.ids[i]));
    return bytes;
}

RecordBlockReading ReadRecordBlock(std::span<const std::uint8_t> bytes, const GUID& database)
{
    RecordBlockReading reading;
    // Must come before the count is read at offset 25.
    if (bytes.size() < kRecordBlockHeaderSize)
        return reading;
    const std::uint8_t* in = bytes.data();
    const auto count = static_cast<std::int32_t>(GetUint32(in + 25));
    // Dividing the size avoids multiplying an untrusted count, which could overflow: 37 bytes
    // leave 8, so only a count of 2 passes, and 38 fail on the remainder.
    if (count < 0 || (bytes.size() - kRecordBlockHeaderSize) / 4 != static_cast<std::size_t>(count) ||
        (bytes.size() - kRecordBlockHeaderSize) % 4 != 0)
        return reading;
    if (database == GUID_NULL) {
        reading.status = RecordBlockStatus::kNoIdentity;
        return reading;
    }
    LiteratureClipboardData& block = reading.block;
    block.database.Data1 = GetUint32(in);
    block.database.Data2 = GetUint16(in + 4);
    block.database.Data3 = GetUint16(in + 6);
    std::memcpy(block.database.Data4, in + 8, 8);
    if (!(block.database == database)) {
        reading.status = RecordBlockStatus::kForeignDatabase;
        // Drops the identity already decoded, so a refused reading carries no block data.
        reading.block = {};
        return reading;
    }
    block.sourceFolder = static_cast<std::int32_t>(GetUint32(in + 16));
    block.mode = static_cast<std::int32_t>(GetUint32(in + 20));
    block.flag = in[24];
    block.ids.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < block.ids.size(); ++i)
        block.ids[i] = static_cast<std::int32_t>(GetUint32(in + kRecordBlockHeaderSize + 4 * i));
    reading.status = RecordBlockStatus::kValid;
    return reading;
}

GUID GetDatabaseIdentity(IUserTable* database)
{
    if (!database)
        ThrowIfFailed(E_POINTER, IUserTable::kIID);
    std::string tid;
    ThrowIfFailed(database->GetNamedValue("TID", &tid), IUserTable::kIID);
    // Text that is no GUID becomes GUID_NULL, which ReadRecordBlock answers with kNoIdentity.
    return TryParseGuid(tid).value_or(GUID_NULL);
}

const char* RecordBlockRefusalText(RecordBlockStatus status)
{
    switch (status) {
    case RecordBlockStatus::kForeignDatabase:
        return "这些题录来自另一个数据库，不能粘贴到当前数据库！";
    case RecordBlockStatus::kNoIdentity:
        return "当前数据库没有标识，不能确认这些题录来自当前数据库，不能粘贴！";
    case RecordBlockStatus::kMalformed:
        return "剪贴板中的题录数据已经损坏，不能粘贴！";
    default:
        // kValid ends here: an empty text, not null.
        return "";
    }
}
