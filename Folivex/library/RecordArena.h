#pragma once
// RecordArena: the memory of one list load. Rows and their texts are carved
// out of large chunks one after another and freed all at once when the arena
// goes, so a load of a million records costs a few hundred allocations
// instead of tens of millions, and dropping it costs nothing per record.
//
// The loader thread allocates the rows it decodes while the user-interface
// thread may allocate texts for a single changed record, so Allocate is safe
// from any thread.
//
// Chunks are mapped from the system directly and, when large, asked for in
// huge pages: a load of a million records fills two gigabytes, and taking
// them a small page at a time costs about a second of page faults.

#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

class RecordArena {
public:
    RecordArena();
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Uninitialised memory aligned for any scalar, valid as long as the arena.
    void* Allocate(std::size_t bytes);
    // A zero-terminated copy of the text; null for an empty text.
    const char* CopyText(std::string_view text);
    // Every byte the arena holds, used or not.
    std::size_t GetReservedBytes() const;

private:
    struct Chunk {
        void* memory;
        std::size_t size;
    };

    std::byte* MapChunk(std::size_t bytes);

    mutable std::mutex lock_;
    std::vector<Chunk> chunks_;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t reserved_ = 0;
    std::size_t chunkSize_;
};
