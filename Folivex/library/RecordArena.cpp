#include "Folivex/library/RecordArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The first chunk holds a small folder; later chunks double up to the
// largest, so a big load wastes at most one chunk's tail per chunk.
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;
constexpr std::size_t kLargestChunk = std::size_t{64} << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t kHugePageChunk = std::size_t{4} << 20;

constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

} // namespace

RecordArena::RecordArena() : chunkSize_(kFirstChunk) {}

RecordArena::~RecordArena()
{
    for (const Chunk& chunk : chunks_)
        munmap(chunk.memory, chunk.size);
}

std::byte* RecordArena::MapChunk(std::size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    if (bytes >= kHugePageChunk)
        madvise(memory, bytes, MADV_HUGEPAGE);
    chunks_.push_back({memory, bytes});
    reserved_ += bytes;
    return static_cast<std::byte*>(memory);
}

void* RecordArena::Allocate(std::size_t bytes)
{
    bytes = RoundUp(std::max<std::size_t>(bytes, 1));
    std::lock_guard guard(lock_);
    if (bytes > left_) {
        // A text larger than a quarter chunk gets a chunk of its own, so the
        // tail of the current chunk is not thrown away for it.
        if (bytes > chunkSize_ / 4)
            return MapChunk(bytes);
        next_ = MapChunk(chunkSize_);
        left_ = chunkSize_;
        chunkSize_ = std::min(chunkSize_ * 2, kLargestChunk);
    }
    void* memory = next_;
    next_ += bytes;
    left_ -= bytes;
    return memory;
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

std::size_t RecordArena::GetReservedBytes() const
{
    std::lock_guard guard(lock_);
    return reserved_;
}
