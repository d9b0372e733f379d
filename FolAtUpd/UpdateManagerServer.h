#pragma once
// CUpdateManagerServer: puts the server's one update manager on the session
// bus (UpdateManager.xml), where the main program and other clients of the
// user reach it.
//
// One thread of its own owns the bus connection: it serves the calls, which
// go to the manager at once (the manager is thread-safe, and a call never
// waits for the window thread, which a run may be waiting for), and it sends
// the manager's events as signals. Events raised on the runners' workers
// and on the window thread are queued to it, so that no two threads use the
// connection at once.

#include <functional>
#include <memory>

#include "FolAtUpd/UpdateManager.h"
#include "SRC/IAppManager.h"

class CUpdateManagerServer {
 public:
  // `app` answers the application methods (the process's own).
  CUpdateManagerServer(CComPtr<CUpdateManager> manager, CComPtr<IAppManager> app);
  // Stops serving: no call is served and no signal sent afterwards.
  ~CUpdateManagerServer();
  CUpdateManagerServer(const CUpdateManagerServer&) = delete;
  CUpdateManagerServer& operator=(const CUpdateManagerServer&) = delete;

  // Connects to the session bus, publishes the object, takes the bus name
  // and starts serving. False when another connection holds the name;
  // throws sdbus::Error when there is no bus.
  bool Start();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
