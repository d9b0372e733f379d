// The memory of a list load: what a load did not use must not stay resident,
// and what one load hands back must never reach the rows of the next.

#include "Folivex/library/records/RecordArena.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace LibraryTest {
namespace RecordArenaTest {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(RecordArena, ARunNearAChunksEndTakesTheRestOfIt)
{
    RecordArena arena;
    auto* first = static_cast<std::byte*>(arena.Allocate(100));
    const std::size_t reserved = arena.GetReservedBytes();
    const RecordArena::Run run = arena.TakeRun(64);
    EXPECT_EQ(arena.GetReservedBytes(), reserved) << "no new chunk for a run the chunk's end holds";
    EXPECT_EQ(run.memory.data(), first + RecordArena::RoundUp(100));
    EXPECT_GE(run.memory.size(), std::size_t{64});
}

TEST(RecordArena, WhatARunLeftIsHandedOutAgainOnlyInItsOwnLoad)
{
    RecordArena arena;
    std::byte* afterRows = nullptr;
    {
        RecordRun run(arena);
        run.Allocate(72);
        afterRows = static_cast<std::byte*>(run.Allocate(72)) + 72;
    }
    auto* next = static_cast<std::byte*>(arena.Allocate(16));
    EXPECT_EQ(next, afterRows + (RecordArena::RoundUp(144) - 144)) << "the run's unused end follows its rows";

    // A run of the last load ending where the new load's last block ends.
    std::optional<RecordRun> stale(std::in_place, arena);
    stale->Allocate(64);
    arena.Rewind();
    auto* block = static_cast<std::byte*>(arena.Allocate(kMiB));
    std::memset(block, 1, kMiB);
    stale.reset();
    auto* later = static_cast<std::byte*>(arena.Allocate(64));
    EXPECT_TRUE(later >= block + kMiB || later + 64 <= block) << "handed out twice";
}

TEST(RecordArena, TrimLeavesNoPageResidentPastTheLastAllocation)
{
    RecordArena arena;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Into the chunks that lie in huge pages, where touching one byte makes
    // 2 MB resident.
    std::byte* last = nullptr;
    for (std::size_t used = 0; used < 11 * kMiB / 2; used += 1000) {
        last = static_cast<std::byte*>(arena.Allocate(1000));
        std::memset(last, 1, 1000);
    }
    arena.Trim();
    const auto end = reinterpret_cast<std::uintptr_t>(last) + 1000;
    auto* following = reinterpret_cast<void*>((end + page - 1) & ~(page - 1));
    unsigned char resident = 0;
    ASSERT_EQ(mincore(following, page, &resident), 0) << "the chunk ends at the last allocation";
    EXPECT_EQ(resident & 1, 0);
    EXPECT_EQ(static_cast<unsigned char>(*last), 1) << "the allocations stay";
}

} // namespace RecordArenaTest
} // namespace LibraryTest
