#include "Folivex/library/records/RecordArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The first chunk holds a small folder; later chunks double up to the
// largest, so a big load wastes at most one chunk's tail per chunk.
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;
constexpr std::size_t kLargestChunk = std::size_t{64} << 20;
constexpr std::size_t kHugePageChunk = std::size_t{4} << 20;
// What a run hands out: about the rows of one batch.
constexpr std::size_t kRun = std::size_t{1} << 20;
// Blocks from this size on are mapped (the C library's own first threshold).
constexpr std::size_t kMappedBlock = std::size_t{128} << 10;

void* MapMemory(std::size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= kHugePageChunk)
        madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

} // namespace

RecordArena::RecordArena() : chunkSize_(kFirstChunk) {}

RecordArena::~RecordArena() { ReleaseLocked(); }

void RecordArena::NextChunkLocked(std::size_t bytes)
{
    // The chunks from here on are unused: kept from an earlier load.
    const std::size_t firstFree = next_ == nullptr ? 0 : current_ + 1;
    // A kept chunk too small for the request is passed over; it serves the
    // next load again.
    for (std::size_t i = firstFree; i < chunks_.size(); ++i) {
        if (chunks_[i].size < bytes)
            continue;
        // Skipped chunks move behind the one taken, so what the load uses
        // stays in front and Trim gives back only the rest.
        std::rotate(chunks_.begin() + static_cast<std::ptrdiff_t>(firstFree),
                    chunks_.begin() + static_cast<std::ptrdiff_t>(i),
                    chunks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        current_ = firstFree;
        next_ = static_cast<std::byte*>(chunks_[current_].memory);
        left_ = chunks_[current_].size;
        return;
    }
    // A text larger than a quarter chunk gets a chunk of its own size.
    const std::size_t size = bytes > chunkSize_ / 4 ? bytes : chunkSize_;
    if (size == chunkSize_)
        chunkSize_ = std::min(chunkSize_ * 2, kLargestChunk);
    const Chunk chunk{MapMemory(size), size};
    reserved_ += size;
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(firstFree), chunk);
    current_ = firstFree;
    next_ = static_cast<std::byte*>(chunk.memory);
    left_ = chunk.size;
}

std::byte* RecordArena::CarveLocked(std::size_t bytes)
{
    if (bytes > left_)
        NextChunkLocked(bytes);
    std::byte* memory = next_;
    next_ += bytes;
    left_ -= bytes;
    return memory;
}

void* RecordArena::Allocate(std::size_t bytes)
{
    bytes = RoundUp(std::max<std::size_t>(bytes, 1));
    std::lock_guard guard(lock_);
    return CarveLocked(bytes);
}

RecordArena::Run RecordArena::TakeRun(std::size_t bytes)
{
    bytes = RoundUp(std::max<std::size_t>(bytes, 1));
    std::lock_guard guard(lock_);
    // A chunk's end too short for a whole run still holds rows: passed over,
    // it would lie unused in the huge pages of the chunk.
    const std::size_t run = RoundUp(std::max(bytes, kRun));
    const std::size_t size = left_ >= bytes ? std::min(left_, run) : run;
    return {{CarveLocked(size), size}, load_};
}

void RecordArena::GiveBack(const Run& unused)
{
    std::lock_guard guard(lock_);
    if (unused.load != load_ || next_ == nullptr || unused.memory.empty())
        return;
    // A run carves at a finer alignment than the arena's.
    auto* const from = reinterpret_cast<std::byte*>(
        (reinterpret_cast<std::uintptr_t>(unused.memory.data()) + kAlignment - 1) & ~(kAlignment - 1));
    auto* const start = static_cast<std::byte*>(chunks_[current_].memory);
    if (from < start || from > next_ || unused.memory.data() + unused.memory.size() != next_)
        return;
    left_ += static_cast<std::size_t>(next_ - from);
    next_ = from;
}

const char* RecordArena::CopyText(std::string_view text)
{
    if (text.empty())
        return nullptr;
    auto* copy = static_cast<char*>(Allocate(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void RecordArena::Rewind()
{
    std::lock_guard guard(lock_);
    ++load_;
    current_ = 0;
    next_ = nullptr;
    left_ = 0;
}

void RecordArena::Trim()
{
    std::lock_guard guard(lock_);
    const std::size_t keep = next_ == nullptr ? 0 : current_ + 1;
    for (std::size_t i = keep; i < chunks_.size(); ++i) {
        munmap(chunks_[i].memory, chunks_[i].size);
        reserved_ -= chunks_[i].size;
    }
    chunks_.resize(keep);
    if (next_ == nullptr)
        return;
    // The last chunk's pages past the allocations: in a chunk of huge pages
    // the one under the last allocation holds up to 2 MB nobody uses. The
    // range stays mapped and reads as zeros again when a later load reaches
    // it.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto* const from = reinterpret_cast<std::byte*>((reinterpret_cast<std::uintptr_t>(next_) + page - 1) & ~(page - 1));
    auto* const end = next_ + left_;
    if (from < end)
        madvise(from, static_cast<std::size_t>(end - from), MADV_DONTNEED);
}

void RecordArena::Release()
{
    std::lock_guard guard(lock_);
    ReleaseLocked();
}

void RecordArena::ReleaseLocked()
{
    ++load_;
    for (const Chunk& chunk : chunks_)
        munmap(chunk.memory, chunk.size);
    chunks_.clear();
    current_ = 0;
    next_ = nullptr;
    left_ = 0;
    reserved_ = 0;
    chunkSize_ = kFirstChunk;
}

std::size_t RecordArena::GetReservedBytes() const
{
    std::lock_guard guard(lock_);
    return reserved_;
}

RecordRun::~RecordRun() { arena_.GiveBack(run_); }

void* RecordRun::Allocate(std::size_t bytes)
{
    bytes = (std::max<std::size_t>(bytes, 1) + kAlignment - 1) & ~(kAlignment - 1);
    if (bytes > run_.memory.size())
        run_ = arena_.TakeRun(bytes);
    void* memory = run_.memory.data();
    run_.memory = run_.memory.subspan(bytes);
    return memory;
}

void* AllocateMapped(std::size_t bytes)
{
    if (bytes < kMappedBlock) {
        void* memory = std::malloc(std::max<std::size_t>(bytes, 1));
        if (!memory)
            throw std::bad_alloc();
        return memory;
    }
    return MapMemory(bytes);
}

void FreeMapped(void* memory, std::size_t bytes)
{
    if (bytes < kMappedBlock)
        std::free(memory);
    else
        munmap(memory, bytes);
}
