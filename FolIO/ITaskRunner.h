#pragma once
// What the data engine's task runners run and where they take it from. A
// runner calls a task's Start on one of its worker threads and Stop from the
// thread that stops the runner; a scheduled runner asks its task source for
// the next task until none is left. The auto-update server's tasks and
// manager implement these.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>

struct ITask : IUnknown {
    // Spoken between the engine's runners and their users: cannot change.
    static constexpr IID kIID = GuidLiteral("{36DA3447-8F49-49A4-9040-9EABF0537175}");

    // One run, on the calling worker thread.
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    // Whether the last run ended normally.
    virtual HRESULT QueryFinished(VARIANT_BOOL* finished) = 0;
    // The runner queued the task and does not start it at once.
    virtual HRESULT MarkWaiting() = 0;
};

// A task that can tell whether its run has told its end already (its last
// event is out and only the return is left), whether the run ended well or
// not. A task asked for again in that moment, by a client that starts the
// next run when it hears the end, runs once more instead of being taken for
// the run under way. Tasks without it are asked QueryFinished instead.
struct ITaskRunEnd : IUnknown {
    static constexpr IID kIID = GuidLiteral("{37B214F0-B029-43D7-8598-B7224C60AB5C}");

    virtual HRESULT QueryEndTold(VARIANT_BOOL* told) = 0;
};

struct ITaskManager : IUnknown {
    static constexpr IID kIID = GuidLiteral("{D87F2D3E-D80B-41BA-9750-CF816CEB83D6}");

    // E_POINTER for a null out pointer; S_OK with the next runnable task,
    // S_FALSE with null when there is none.
    virtual HRESULT GetNextTask(ITask** task) = 0;
    // Whether GetNextTask would give a task, without taking it.
    virtual HRESULT HasTask(VARIANT_BOOL* has) = 0;
};

// The engine's two task runners. Both call ITask::Start on worker threads of
// their own, up to their thread count at once, and never kill a thread:
// Stop asks every running task to stop (ITask::Stop) and waits for it.
constexpr CLSID CLSID_TaskPool = GuidLiteral("{E05378C7-FBA1-4149-A840-5AA5620626DC}");
constexpr CLSID CLSID_TaskQueue = GuidLiteral("{6EE9C951-62FD-4585-9340-3501603C3F72}");

struct ITaskRunner : IUnknown {
    static constexpr IID kIID = GuidLiteral("{2D872235-3314-4EDD-9040-C07830B2E3B3}");

    // At least 1 (E_INVALIDARG below); a change counts from the next Start.
    virtual HRESULT get_ThreadCount(std::int32_t* count) = 0;
    virtual HRESULT put_ThreadCount(std::int32_t count) = 0;
    // 1 while the runner runs, 0 when it is idle or stopped.
    virtual HRESULT get_State(std::int32_t* state) = 0;
    virtual HRESULT Start() = 0;
    // Holds and releases the taking of tasks; running tasks go on.
    virtual HRESULT Suspend() = 0;
    virtual HRESULT Resume() = 0;
    // No new task is taken, every running task is stopped, and the call
    // returns once the workers have ended.
    virtual HRESULT Stop() = 0;
};

// Pulls its tasks from a source until the source has none left; its state
// is 1 while a worker runs.
struct ITaskPool : IUnknown {
    static constexpr IID kIID = GuidLiteral("{AAA34920-C0E5-493B-8540-04A39E246C70}");

    virtual HRESULT SetTaskSource(ITaskManager* source) = 0;
    // Starts workers again up to `count` (the thread count from then on;
    // 0 or less keeps it), so that a running pool takes up new tasks.
    virtual HRESULT Wake(std::int32_t count) = 0;
};

// Runs the tasks pushed to it in order; its state is 1 from Start to Stop.
struct ITaskQueue : IUnknown {
    static constexpr IID kIID = GuidLiteral("{7A66433B-94FA-4BE3-B240-B5B7EB1F07CD}");

    // Null entries and tasks queued or running already are left out; a task
    // that does not start at once hears MarkWaiting. E_POINTER for a null
    // array with a positive count, E_INVALIDARG for a negative count.
    virtual HRESULT Add(ITask* const* tasks, std::int32_t count) = 0;
    // Drops the tasks from the queue; running ones are not touched.
    virtual HRESULT Remove(ITask* const* tasks, std::int32_t count) = 0;
};
