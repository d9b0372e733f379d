#pragma once
// What the data engine's task runners run and where they take it from. A
// runner calls a task's Start on one of its worker threads and Stop from the
// thread that stops the runner; a scheduled runner asks its task source for
// the next task until none is left. The auto-update server's tasks and
// manager implement these.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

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

struct ITaskManager : IUnknown {
    static constexpr IID kIID = GuidLiteral("{D87F2D3E-D80B-41BA-9750-CF816CEB83D6}");

    // E_POINTER for a null out pointer; S_OK with the next runnable task,
    // S_FALSE with null when there is none.
    virtual HRESULT GetNextTask(ITask** task) = 0;
    // Whether GetNextTask would give a task, without taking it.
    virtual HRESULT HasTask(VARIANT_BOOL* has) = 0;
};
