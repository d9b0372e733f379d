// The bytes of the record block and the blocks a reader refuses.

#include "Folivex/library/records/RecordBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sixteen different bytes, so a wrong order shows. The first three groups are integers and are
// stored with their bytes reversed (01020304 becomes 04 03 02 01), while the last eight bytes keep
// the order in which they are written.
constexpr GUID kDatabase = GuidLiteral("{01020304-0506-0708-090A-0B0C0D0E0F10}");

TEST(RecordBlock, KeepsTheFixedLittleEndianLayout)
{
    // The id 0x11223344 shows the byte order of the list, and -1 shows that a negative id survives
    // as four bytes FF.
    const std::vector<std::uint8_t> bytes = WriteRecordBlock({kDatabase, 12, 2, 1, {0x11223344, -1}});
    const std::vector<std::uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, // GUID
        12,   0,    0,    0,                                                                            // folder
        2,    0,    0,    0,                                                                            // mode
        1,                                                                                              // flag
        2,    0,    0,    0,                                                                            // count
        0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF,                                                 // LIIDs
    };
    EXPECT_EQ(bytes, expected);

    // Reading back what was just written checks both directions against the same literal bytes, so
    // writer and reader cannot drift together unnoticed.
    const RecordBlockReading reading = ReadRecordBlock(bytes, kDatabase);
    ASSERT_EQ(reading.status, RecordBlockStatus::kValid);
    EXPECT_EQ(reading.block.sourceFolder, 12);
    EXPECT_EQ(reading.block.mode, 2);
    EXPECT_EQ(reading.block.flag, 1);
    EXPECT_EQ(reading.block.ids, (std::vector<std::int32_t>{0x11223344, -1}));
}

TEST(RecordBlock, RefusesBlocksThatDoNotAddUpOrComeFromElsewhere)
{
    // Three ids give 41 bytes: a header of 16 + 4 + 4 + 1 + 4 = 29, then 3 * 4. The count takes
    // bytes 25 to 28 and the ids start at 29; the offsets in the cases below rest on this.
    const std::vector<std::uint8_t> good = WriteRecordBlock({kDatabase, 3, 1, 0, {5, 6, 7}});
    // Works on a fresh copy, so a case carries its own damage and nothing from the case before it.
    const auto with = [&](auto change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    const struct {
        const char* label;
        std::vector<std::uint8_t> bytes;
        RecordBlockStatus status;
    } cases[] = {
        {"as written", good, RecordBlockStatus::kValid},
        {"no ids at all", WriteRecordBlock({kDatabase, 3, 1, 0, {}}), RecordBlockStatus::kValid},
        {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 28),
         RecordBlockStatus::kMalformed},
        {"one id missing", with([](auto& b) { b.resize(b.size() - 4); }), RecordBlockStatus::kMalformed},
        {"a stray byte", with([](auto& b) { b.push_back(0); }), RecordBlockStatus::kMalformed},
        {"a count beyond the ids", with([](auto& b) { b[25] = 4; }), RecordBlockStatus::kMalformed},
        {"a negative count", with([](auto& b) { b[28] = 0x80; }), RecordBlockStatus::kMalformed},
        {"another database", with([](auto& b) { b[0] ^= 1; }), RecordBlockStatus::kForeignDatabase},
    };
    for (const auto& c : cases) {
        const RecordBlockReading reading = ReadRecordBlock(c.bytes, kDatabase);
        EXPECT_EQ(reading.status, c.status) << c.label;
        if (reading.status != RecordBlockStatus::kValid) {
            // A refused block hands out no ids, not even those that could be read before the fault
            // was met.
            EXPECT_TRUE(reading.block.ids.empty()) << c.label;
        }
    }
}

TEST(RecordBlock, ADatabaseWithoutIdentityTakesNoBlock)
{
    // A block with a zero GUID would match a database without a "TID".
    const std::vector<std::uint8_t> zero = WriteRecordBlock({GUID_NULL, 3, 1, 0, {5}});
    // Both GUIDs are zero and would compare equal, so the missing identity has to be noticed
    // before the comparison.
    EXPECT_EQ(ReadRecordBlock(zero, GUID_NULL).status, RecordBlockStatus::kNoIdentity);
    EXPECT_EQ(ReadRecordBlock(WriteRecordBlock({kDatabase, 3, 1, 0, {5}}), GUID_NULL).status,
              RecordBlockStatus::kNoIdentity);
    // The other way round, a database with an identity treats the zero GUID as that of some other
    // database.
    EXPECT_EQ(ReadRecordBlock(zero, kDatabase).status, RecordBlockStatus::kForeignDatabase);
}

} // namespace
