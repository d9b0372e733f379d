#pragma once
// The auto-update server's objects as the main program uses them. The
// server runs in its own process and serves one UpdateManager; the main
// program pushes the update settings to it, asks it to serve a database
// and to run that database's tasks at once (the usage-statistics tasks at
// close). The bus proxy that reaches the real server answers these
// interfaces; tests serve fakes.
//
// The ids are the server's: stored in its registration and spoken across
// the process boundary, so they cannot change.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct IUpdateTask;
struct IUpdateDB;

// How far a task is: stopped tasks may be started, the others run already.
enum TaskRunState : std::int32_t {
    emTRSStopped = 1,
    emTRSWaiting = 2,
    emTRSRunning = 3,
};

struct IUpdateTask : IUnknown {
    static constexpr IID kIID = GuidLiteral("{60271AC4-5344-443A-A540-97619ACA9A6E}");

    // The task's UPID in its database's AutoUpdate table.
    virtual HRESULT get_ID(std::int32_t* id) = 0;
    virtual HRESULT get_RunState(TaskRunState* state) = 0;
};

struct IUpdateTaskCollection : IUnknown {
    static constexpr IID kIID = GuidLiteral("{BFF854B1-C983-48E7-9440-189F55A74973}");

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // From 0; E_INVALIDARG outside the range.
    virtual HRESULT get_Item(std::int32_t index, IUpdateTask** task) = 0;
};

// One database the server serves.
struct IUpdateDB : IUnknown {
    static constexpr IID kIID = GuidLiteral("{4AD59706-A8C0-46E9-A840-015EA966466F}");

    virtual HRESULT get_UpdateTasks(IUpdateTaskCollection** tasks) = 0;
};

struct IUpdateManager : IUnknown {
    static constexpr IID kIID = GuidLiteral("{EF4BF06E-BA46-43D4-A240-AD62D5D6438E}");

    // Records fetched per update.
    virtual HRESULT put_OneCount(std::int32_t count) = 0;
    virtual HRESULT put_ShowUpdateTip(VARIANT_BOOL show) = 0;
    virtual HRESULT get_UseAutoUpdate(VARIANT_BOOL* use) = 0;
    // Starts or stops the schedule when the value changes.
    virtual HRESULT put_UseAutoUpdate(VARIANT_BOOL use) = 0;
    // E_INVALIDARG for a cycle above 3, a weekday above 6, a time (minutes)
    // negative or at or after 23:00.
    virtual HRESULT SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) = 0;
    // The entry of a served database file; S_FALSE and null when the server
    // does not serve it.
    virtual HRESULT FindDB(const std::string& path, IUpdateDB** database) = 0;
    // Serves the database file from now on and gives its new entry.
    virtual HRESULT AddDB(const std::string& path, IUpdateDB** database) = 0;
    // Starts the tasks now, outside the schedule.
    virtual HRESULT UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) = 0;
};
