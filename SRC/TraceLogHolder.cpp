#include "SRC/TraceLogHolder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <new>
#include <sstream>
#include <string_view>
#include <thread>

#include "Platform/Process.h"
#include "Platform/ProgramFolder.h"
#include "SRC/TraceLog.h"

namespace {

// The shared object's layout. Every module of the process is built from the
// same sources, so they agree on it.
struct SharedBlock {
  std::atomic<std::uint32_t> ready;  // 1 once `logger` is published
  std::atomic<std::int32_t> users;   // modules holding a share; 0 = torn down
  std::atomic<CTraceLog*> logger;
  std::atomic<TraceExceptionHandlerFn> handler;
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free &&
              std::atomic<CTraceLog*>::is_always_lock_free &&
              std::atomic<TraceExceptionHandlerFn>::is_always_lock_free,
              "the block is shared between modules through memory, so its atomics must not need a lock object");

// This module's state. All of it is constant-initialised and trivially
// destructible, so it is usable from any other static constructor or
// destructor of the module, before and after the holder below.
constinit std::mutex gAcquireLock;
constinit std::atomic<SharedBlock*> gBlock{nullptr};
constinit std::atomic<bool> gReleased{false};

CTraceLogHolder gHolder;

constexpr std::string_view kMappingPrefix = "folivex_tracelog_";

// Clock ticks since boot at which the process started (field 22 of
// /proc/<pid>/stat); 0 when it cannot be read.
unsigned long long ProcessStartTime(const std::string& pid = "self") {
  const std::string text = Platform::ReadProcFile("/proc/" + pid + "/stat");
  // The command name (field 2) may hold blanks and parentheses: count from
  // the last closing parenthesis, after which field 3 begins.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int index = 3; index <= 22 && (fields >> field); ++index) {
    if (index == 22) return std::strtoull(field.c_str(), nullptr, 10);
  }
  return 0;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Not cached in a static: the holder's destructor needs it after the
// module's other statics may be gone.
std::string MappingName() {
  return "/" + std::string(kMappingPrefix) + std::to_string(getpid()) + "_" + std::to_string(ProcessStartTime());
}

// The file of the module this code was linked into: the program itself or
// the shared library of a plug-in.
std::string ThisModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/') {
    return info.dli_fname;
  }
  return Platform::GetExecutablePath().string();
}

SharedBlock* MapBlock(int fd) {
  // Every opener sets the size: the creator may not have done so yet, and a
  // read beyond the end of a shared memory object is a bus error.
  if (ftruncate(fd, sizeof(SharedBlock)) != 0) return nullptr;
  void* view = mmap(nullptr, sizeof(SharedBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return view == MAP_FAILED ? nullptr : static_cast<SharedBlock*>(view);
}

// Builds the logger in a block this module has just created.
bool Publish(SharedBlock* block) {
  RemoveOrphanedTraceLogObjects();
  CTraceLog* logger = new (std::nothrow) CTraceLog(static_cast<int>(getpid()), ThisModulePath());
  if (logger == nullptr) return false;
  block->logger.store(logger, std::memory_order_relaxed);
  block->handler.store(nullptr, std::memory_order_relaxed);
  block->users.store(1, std::memory_order_relaxed);
  block->ready.store(1, std::memory_order_release);
  return true;
}

// Takes a share of a block another module created: waits until its logger is
// published; false when the block is being torn down by its last user.
bool Join(SharedBlock* block) {
  while (block->ready.load(std::memory_order_acquire) == 0) std::this_thread::yield();
  std::int32_t users = block->users.load(std::memory_order_relaxed);
  while (users > 0) {
    if (block->users.compare_exchange_weak(users, users + 1, std::memory_order_acq_rel)) return true;
  }
  return false;
}

SharedBlock* Acquire() {
  const std::string name = MappingName();
  for (;;) {
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool created = fd >= 0;
    if (!created) {
      if (errno != EEXIST) return nullptr;
      fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == ENOENT) continue;  // its last user removed it meanwhile
        return nullptr;
      }
    }
    SharedBlock* block = MapBlock(fd);
    close(fd);
    if (block == nullptr) {
      if (created) shm_unlink(name.c_str());
      return nullptr;
    }
    if (created ? Publish(block) : Join(block)) return block;
    munmap(block, sizeof(SharedBlock));
    if (created) {
      shm_unlink(name.c_str());
      return nullptr;
    }
    // The block was being torn down: once its name is gone, the next round
    // creates a new one.
    std::this_thread::yield();
  }
}

SharedBlock* ModuleBlock() {
  if (SharedBlock* block = gBlock.load(std::memory_order_acquire)) return block;
  std::lock_guard guard(gAcquireLock);
  if (gReleased.load(std::memory_order_relaxed)) return nullptr;
  if (SharedBlock* block = gBlock.load(std::memory_order_relaxed)) return block;
  SharedBlock* block = Acquire();
  gBlock.store(block, std::memory_order_release);
  return block;
}

}  // namespace

void RemoveOrphanedTraceLogObjects() {
  DIR* folder = opendir("/dev/shm");
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kMappingPrefix)) continue;
    const std::string_view rest = name.substr(kMappingPrefix.size());
    const size_t split = rest.find('_');
    if (split == std::string_view::npos) continue;
    const std::string pid(rest.substr(0, split));
    const std::string_view start = rest.substr(split + 1);
    if (!AllDigits(pid) || !AllDigits(start)) continue;
    // The process is alive when /proc knows it; the same pid with another
    // start time is a later process that took over a dead one's number.
    const unsigned long long startTime = ProcessStartTime(pid);
    if (startTime != 0 && std::to_string(startTime) == start) continue;
    if (startTime == 0 && access(("/proc/" + pid).c_str(), F_OK) == 0) continue;  // alive, not readable
    shm_unlink(("/" + std::string(name)).c_str());
  }
  closedir(folder);
}

CTraceLogHolder::~CTraceLogHolder() {
  std::lock_guard guard(gAcquireLock);
  gReleased.store(true, std::memory_order_relaxed);
  SharedBlock* block = gBlock.exchange(nullptr, std::memory_order_acq_rel);
  if (block == nullptr) return;
  if (block->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    shm_unlink(MappingName().c_str());
    delete block->logger.exchange(nullptr, std::memory_order_acq_rel);
  }
  munmap(block, sizeof(SharedBlock));
}

CTraceLog* CTraceLogHolder::GetLogger() {
  SharedBlock* block = ModuleBlock();
  return block != nullptr ? block->logger.load(std::memory_order_acquire) : nullptr;
}

TraceExceptionHandlerFn CTraceLogHolder::GetExceptionHandler() {
  SharedBlock* block = ModuleBlock();
  return block != nullptr ? block->handler.load(std::memory_order_acquire) : nullptr;
}

bool CTraceLogHolder::SetExceptionHandler(TraceExceptionHandlerFn handler) {
  SharedBlock* block = ModuleBlock();
  if (block == nullptr) return false;
  block->handler.store(handler, std::memory_order_release);
  return true;
}
