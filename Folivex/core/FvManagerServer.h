#pragma once
// CFvManagerServer: puts the process's FvManager on the session bus, where
// the auto-update server, the web page capture, a second start of the
// program and outside clients reach it (FvManager.xml).
//
// Calls arrive on the bus thread. Each is queued and the user-interface
// thread is woken with a posted message; it runs the call on the object,
// as calls from other processes always ran, and answers from there. The bus
// thread never waits for the user-interface thread: it holds the bus while
// it handles a call, and the user-interface thread needs the bus to raise
// the database events, so waiting would deadlock both.
//
// Made, started and destroyed on the user-interface thread; calls still
// queued at the end are answered with an error.

#include "Folivex/core/IFvManager.h"
#include "Platform/ComPtr.h"

#include <memory>

namespace FvManagerBus {
// The program runs once per user, so its name on the user's bus is fixed.
inline constexpr const char* kName = "org.folivex.Folivex";
inline constexpr const char* kPath = "/org/folivex/Folivex/FvManager";
// The error a failed call answers with is kErrorPrefix followed by the
// result code in eight upper-case hex digits ("...Error.H80004005").
inline constexpr const char* kErrorPrefix = "org.folivex.Folivex.Error.H";
} // namespace FvManagerBus

class CFvManagerServer {
public:
    // `manager` must be a CFvManager (the process's object); throws
    // CComError E_NOINTERFACE for another.
    explicit CFvManagerServer(CComPtr<IFvManager> manager);
    ~CFvManagerServer();
    CFvManagerServer(const CFvManagerServer&) = delete;
    CFvManagerServer& operator=(const CFvManagerServer&) = delete;

    // Connects to the session bus, publishes the object and takes the bus
    // name. False when another program holds the name; throws sdbus::Error
    // when there is no bus.
    bool Start();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
