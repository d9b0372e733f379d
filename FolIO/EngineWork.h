#pragma once
// The long stretch of an engine call (writing an export, reading and storing
// an import) handed to the caller to run where it likes: on a worker behind
// a wait box, say, while the call's dialogs and questions stay on the
// calling thread.

#include <cstdint>
#include <functional>

struct EngineWork {
    // Hears how many items are done so far of how many in all (0 when the
    // work cannot say), on the thread that runs the work.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    // Runs once; `progress` may be empty.
    std::function<void(const Progress& progress)> run;
    // Asks a running `run` to end soon (it then throws E_ABORT); callable
    // from any thread. Empty for work that cannot be ended.
    std::function<void()> cancel;
};

// Runs the work once and returns when it has ended, rethrowing what it threw.
using EngineWorkRunner = std::function<void(const EngineWork& work)>;
