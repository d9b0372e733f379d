#pragma once
// The auto-update server's objects, as the server serves them and the main
// program uses them. The server runs in its own process and serves one
// UpdateManager: the literature databases whose saved search strategies it
// runs on its schedule (IUpdateDB), their tasks (IUpdateTask), the schedule
// settings and the runs. The main program pushes the update settings to it,
// asks it to serve a database and to run that database's tasks at once (the
// usage-statistics tasks at close), and listens to its events.
//
// The ids are the server's: stored in its registration and spoken across
// the process boundary, so they cannot change. Methods stand in the order
// of their slots. A failing method leaves a readable description as the
// thread's error info; a refused argument (E_POINTER, E_INVALIDARG) leaves
// none.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "SRC/DownState.h"

#include <cstdint>
#include <string>

struct IStream;
struct IUpdateTask;
struct IUpdateDB;

// How far a task is: stopped tasks may be started, the others run already.
enum TaskRunState : std::int32_t {
    emTRSStopped = 1,
    emTRSWaiting = 2,
    emTRSRunning = 3,
};

// The TYPE of the two task kinds the server treats apart (the plug-ins'
// ids, compared without letter case): the usage-statistics upload, which
// the schedule never chooses, and the literature-alert subscription, which
// writes no history and shows its own notice.
inline constexpr const char* kUsageStatisticsTaskType = "{44FD7DC7-181A-455c-8EB1-B38612B22AD0}";
inline constexpr const char* kLiteratureAlertTaskType = "{C5996F0F-CE99-4902-B82B-1D30A1797FA1}";

// One task: a row of its database's AutoUpdate table. The setters change
// the task object only; Submit writes the row, and a Submit that fails puts
// back the values the row had stored.
struct IUpdateTask : IDispatch {
    static constexpr IID kIID = GuidLiteral("{60271AC4-5344-443A-A540-97619ACA9A6E}");

    // The task's UPID in its database's AutoUpdate table.
    virtual HRESULT get_ID(std::int32_t* id) = 0;
    virtual HRESULT put_ID(std::int32_t id) = 0;
    // The plug-in id text.
    virtual HRESULT get_Type(std::string* type) = 0;
    virtual HRESULT put_Type(const std::string& type) = 0;
    virtual HRESULT get_Title(std::string* title) = 0;
    virtual HRESULT put_Title(const std::string& title) = 0;
    virtual HRESULT get_Description(std::string* description) = 0;
    virtual HRESULT put_Description(const std::string& description) = 0;
    // When the task last ran to completion, as stored; put takes a date
    // only (E_INVALIDARG for another type).
    virtual HRESULT get_LastTime(Variant* time) = 0;
    virtual HRESULT put_LastTime(const Variant& time) = 0;
    // 0: switched off.
    virtual HRESULT get_State(std::int32_t* state) = 0;
    virtual HRESULT put_State(std::int32_t state) = 0;
    // The saved search strategy: get gives a new stream at its start; put
    // reads the whole stream (null: E_INVALIDARG).
    virtual HRESULT get_Policy(IStream** policy) = 0;
    virtual HRESULT put_Policy(IStream* policy) = 0;
    // Whether the last run ended normally.
    virtual HRESULT get_IsFinish(VARIANT_BOOL* finished) = 0;
    // The row object itself.
    virtual HRESULT get_Record(IDispatch** record) = 0;
    // Runs the task now, outside the schedule (E_FAIL with the reason for a
    // task that cannot run: switched off, or its strategy has no plug-in);
    // Stop ends a waiting or running one.
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Submit() = 0;
    // Whether the schedule may choose the task now.
    virtual HRESULT CanUpdate(VARIANT_BOOL* update) = 0;
    virtual HRESULT get_RunState(TaskRunState* state) = 0;
    // The task's database entry; E_FAIL once the entry is no longer served.
    virtual HRESULT get_UpdateDB(IUpdateDB** database) = 0;
    // Stops the task and deletes it with its row; E_FAIL without an entry.
    virtual HRESULT Delete() = 0;
    // Whether the user asked for the run rather than the schedule.
    virtual HRESULT get_Initiative(VARIANT_BOOL* initiative) = 0;
    virtual HRESULT put_Initiative(VARIANT_BOOL initiative) = 0;
};

// A snapshot of a list: later changes of the list do not show in it.
struct IUpdateTaskCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{BFF854B1-C983-48E7-9440-189F55A74973}");

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // From 0; E_INVALIDARG outside the range.
    virtual HRESULT get_Item(std::int32_t index, IUpdateTask** task) = 0;
};

// One database the server serves.
struct IUpdateDB : IDispatch {
    static constexpr IID kIID = GuidLiteral("{4AD59706-A8C0-46E9-A840-015EA966466F}");

    // The full path it was added with.
    virtual HRESULT get_FileName(std::string* path) = 0;
    virtual HRESULT get_UpdateTasks(IUpdateTaskCollection** tasks) = 0;
    // The database's engine object (answers IUserTable); null once the
    // entry let go of its file. Its connection is open only while a piece
    // of the entry's own work on the file goes on (CUpdateDB::Work): a
    // client reads and writes the file through one of its own.
    virtual HRESULT get_Database(IUnknown** database) = 0;
    // A new task of that type and title; its row is stored by its Submit,
    // and only then is it listed among the tasks.
    virtual HRESULT AddTask(const std::string& type, const std::string& title, IUpdateTask** task) = 0;
    // Reads the tasks again from the database.
    virtual HRESULT Reload() = 0;
    // Deletes the task and its row; S_OK and nothing for a task not listed.
    virtual HRESULT DeleteTask(IUpdateTask* task) = 0;
    // S_OK with the task of that UPID, or S_OK and null when none has it.
    virtual HRESULT FindTask(std::uint32_t id, IUpdateTask** task) = 0;
};

struct IUpdateDBCollection : IDispatch {
    static constexpr IID kIID = GuidLiteral("{A1733B77-8913-40C1-B940-D0C36D798996}");

    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // From 0; E_INVALIDARG outside the range.
    virtual HRESULT get_Item(std::int32_t index, IUpdateDB** database) = 0;
};

struct IUpdateManager : IDispatch {
    static constexpr IID kIID = GuidLiteral("{EF4BF06E-BA46-43D4-A240-AD62D5D6438E}");

    // Serves the database file from now on and gives its new entry (`database`
    // may be null). A file served already, however its name is written,
    // gives its entry as it is: no second entry, no event, no write.
    virtual HRESULT AddDB(const std::string& path, IUpdateDB** database) = 0;
    // By index from 0 (any integer type), by file name (letter case ignored)
    // or by the entry object; E_INVALIDARG when none matches.
    virtual HRESULT RemoveDB(const Variant& database) = 0;
    // The entry of a served database file (letter case ignored); S_FALSE and
    // null when the server does not serve it; E_INVALIDARG for no name.
    virtual HRESULT FindDB(const std::string& path, IUpdateDB** database) = 0;
    virtual HRESULT get_UpdateDBs(IUpdateDBCollection** databases) = 0;
    // 0 every day, 1 every week, 2 every two weeks, 3 every four weeks.
    virtual HRESULT get_Cycle(std::int32_t* cycle) = 0;
    // The weekday of weekly cycles, 0 = Sunday.
    virtual HRESULT get_Week(std::int32_t* week) = 0;
    // The time of day of a run, in minutes after midnight.
    virtual HRESULT get_Time(std::int32_t* time) = 0;
    // Starts and stops a pass over every runnable task.
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_UseAutoUpdate(VARIANT_BOOL* use) = 0;
    // Starts or stops the schedule when the value changes.
    virtual HRESULT put_UseAutoUpdate(VARIANT_BOOL use) = 0;
    // E_INVALIDARG for a cycle outside 0..3, a weekday outside 0..6 or a
    // time outside 0..1439.
    virtual HRESULT SetPolicyTimer(std::int32_t cycle, std::int32_t week, std::int32_t time) = 0;
    // When the last update pass started (OLE date, local time).
    virtual HRESULT get_LastUpdateTime(double* time) = 0;
    // Records fetched per update.
    virtual HRESULT get_OneCount(std::int32_t* count) = 0;
    virtual HRESULT put_OneCount(std::int32_t count) = 0;
    // The scheduled runner's threads; E_POINTER before its first Start.
    virtual HRESULT get_ThreadCount(std::int32_t* count) = 0;
    virtual HRESULT put_ThreadCount(std::int32_t count) = 0;
    // Writes the served list and the last pass's time into "AuCfg.xml".
    virtual HRESULT Save() = 0;
    // Starts the tasks now, outside the schedule, and stops them.
    virtual HRESULT UpdateTasks(IUpdateTask* const* tasks, std::int32_t count) = 0;
    virtual HRESULT StopTasks(IUpdateTask* const* tasks, std::int32_t count) = 0;
    // A task by database file and UPID; S_FALSE when the file is not served.
    virtual HRESULT FindTask(const std::string& path, std::uint32_t id, IUpdateTask** task) = 0;
    // Deletes or runs a task; S_FALSE when the file or the task is unknown.
    virtual HRESULT RemoveTask(const std::string& path, std::uint32_t id) = 0;
    virtual HRESULT UpdateTask(const std::string& path, std::uint32_t id) = 0;
    virtual HRESULT get_ShowUpdateTip(VARIANT_BOOL* show) = 0;
    virtual HRESULT put_ShowUpdateTip(VARIANT_BOOL show) = 0;
  // Makes a pass due at once: the last pass counts as never run, also in
  // "AuCfg.xml", until the next pass ends (a pass under way stays the
  // schedule's base). The main program's way to mark the stamp it would
  // otherwise write into the server's file.
  virtual HRESULT MarkUpdateDue() = 0;
};

// The manager's events, fired on the thread that causes them; the entry
// and task arguments may be null.
struct IUpdateManagerEvents : IDispatch {
    static constexpr IID kIID = GuidLiteral("{71938CA8-FC3C-4F0C-A340-24EE230EA9FC}");

    // A database is served from now on (before the list is saved).
    virtual HRESULT OnAddDB(const std::string& path, IUpdateDB* database) = 0;
    // A database is no longer served; its tasks were stopped.
    virtual HRESULT OnRemoveDB(IUpdateDB* database) = 0;
    // A run ended or was stopped, with the number of imported records.
    virtual HRESULT TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count) = 0;
    // A task's DownState.
    virtual HRESULT TaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state) = 0;
    virtual HRESULT OnUpdateStart() = 0;
    virtual HRESULT OnUpdateStop() = 0;
    // "Exception[0x%08X]:%s" of a run that failed.
    virtual HRESULT OnError(const std::string& text) = 0;
};

// The connection point of IUpdateManagerEvents that the manager offers: any
// number of sinks, called in the order they came.
struct IUpdateManagerEventSource : IUnknown {
    static constexpr IID kIID = GuidLiteral("{8D91E1D8-37CE-467A-943C-D5FB98929272}");

    // Holds a reference to the sink until Unadvise; E_POINTER for a null
    // sink or cookie.
    virtual HRESULT Advise(IUpdateManagerEvents* sink, DWORD* cookie) = 0;
    // E_INVALIDARG for a cookie that names no sink.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};
