#include "Folivex/library/RecordArena.h"

#include <algorithm>
#include <cstring>

namespace {

// The first chunk holds a small folder; later chunks double up to the
// largest, so a big load wastes at most one chunk's tail per chunk.
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;
constexpr std::size_t kLargestChunk = std::size_t{64} << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

} // namespace

RecordArena::RecordArena() : chunkSize_(kFirstChunk) {}

RecordArena::~RecordArena() = default;

void RecordArena::NewChunk(std::size_t bytes)
{
    chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    reserved_ += bytes;
    next_ = chunks_.back().get();
    left_ = bytes;
}

void* RecordArena::Allocate(std::size_t bytes)
{
    bytes = RoundUp(std::max<std::size_t>(bytes, 1));
    std::lock_guard guard(lock_);
    if (bytes > left_) {
        // A text larger than a quarter chunk gets a chunk of its own, so the
        // tail of the current chunk is not thrown away for it.
        if (bytes > chunkSize_ / 4) {
            auto chunk = std::make_unique_for_overwrite<std::byte[]>(bytes);
            void* memory = chunk.get();
            chunks_.push_back(std::move(chunk));
            reserved_ += bytes;
            return memory;
        }
        NewChunk(chunkSize_);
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
