#pragma once
// RecordArena: the memory of one list load. Rows and their texts are carved
// out of large chunks one after another and freed all at once, so a load of
// a million records costs a few hundred allocations instead of tens of
// millions, and dropping it costs nothing per record.
//
// The loader thread allocates the rows it decodes while the user-interface
// thread may allocate texts for a single changed record, so Allocate is safe
// from any thread. The loader takes runs of memory (TakeRun) and carves its
// rows out of them alone (RecordRun), one lock per run instead of per row.
//
// Chunks are mapped from the system directly and, when large, asked for in
// huge pages. Fresh pages cost the kernel their zeroing (a third of a
// million-record load), so a new load of similar size reuses the chunks of
// the last one (Rewind); Trim gives back what a load left unused, and
// Release gives everything back to the system.

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

class RecordArena {
public:
    RecordArena();
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Uninitialised memory aligned for any scalar, valid until the arena is
    // rewound, released or gone.
    void* Allocate(std::size_t bytes);
    // A zero-terminated copy of the text; null for an empty text.
    const char* CopyText(std::string_view text);
    // At least `bytes` (and usually much more) of uninitialised memory for
    // one thread to carve from on its own; the size is a multiple of the
    // alignment. `load` names the load it belongs to, for GiveBack.
    struct Run {
        std::span<std::byte> memory;
        std::size_t load;
    };
    Run TakeRun(std::size_t bytes);
    // The unused end of the last run taken: it is handed out again when
    // nothing was carved after it in the same load, else kept as it is.
    void GiveBack(const Run& unused);

    // Every allocation is forgotten; the chunks stay for the next load.
    void Rewind();
    // Gives back the chunks the allocations since the last Rewind did not
    // reach, and the pages of the last one they did not reach.
    void Trim();
    // Gives every chunk back to the system.
    void Release();

    // Every byte the arena holds, used or not.
    std::size_t GetReservedBytes() const;

    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    static constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

private:
    struct Chunk {
        void* memory;
        std::size_t size;
    };

    std::byte* CarveLocked(std::size_t bytes);
    // Makes the next kept chunk that holds `bytes`, or a new one, current.
    void NextChunkLocked(std::size_t bytes);
    void ReleaseLocked();

    mutable std::mutex lock_;
    std::vector<Chunk> chunks_;
    // The chunk allocations come from; chunks after it are kept from an
    // earlier load.
    std::size_t current_ = 0;
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t reserved_ = 0;
    std::size_t chunkSize_;
    // Counts the rewinds and releases: a run of an earlier load is never
    // given back.
    std::size_t load_ = 0;
};

// RecordRun: one thread's allocations from an arena without its lock: the
// loader's rows. Memory stays the arena's.
class RecordRun {
public:
    // Rows hold nothing wider than 8 bytes; a million of them would lose
    // 4 MB on average to the arena's own alignment.
    static constexpr std::size_t kAlignment = 8;

    explicit RecordRun(RecordArena& arena) : arena_(arena) {}
    // What the run did not carve goes back to the arena.
    ~RecordRun();
    RecordRun(const RecordRun&) = delete;
    RecordRun& operator=(const RecordRun&) = delete;

    void* Allocate(std::size_t bytes);

private:
    RecordArena& arena_;
    RecordArena::Run run_{};
};

// Storage for the vectors whose size grows with the rows (the lists, the
// sort's keys): large blocks are mapped from the system directly and unmapped
// when freed. The C library raises its own threshold for mapping whenever it
// unmaps a block; after that, large blocks come from the heap of the thread
// that asked, and a freed one at the end of a loader thread's heap is kept
// there for good (malloc_trim does not reach it). A million-row list grown on
// the loader thread would outlive Clear that way.
void* AllocateMapped(std::size_t bytes);
void FreeMapped(void* memory, std::size_t bytes);

template <typename T>
struct MappedAllocator {
    using value_type = T;

    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&)
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(AllocateMapped(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) { FreeMapped(memory, count * sizeof(T)); }

    friend bool operator==(const MappedAllocator&, const MappedAllocator&) { return true; }
};

template <typename T>
using MappedVector = std::vector<T, MappedAllocator<T>>;
