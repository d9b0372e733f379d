#pragma once
// A connection to the user's session bus, on which the program's local
// servers and their clients meet: the servers own well-known bus names,
// clients wait for a name after starting its server.
//
// Always the session bus, also for root: sdbus-c++'s default connection
// would take the system bus then. Objects and proxies made on the
// connection must go before it.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

namespace Platform {

class DBusConnection {
 public:
  // Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS (or the
  // user's runtime folder); throws sdbus::Error when there is none.
  DBusConnection();
  // Stops the event loop.
  ~DBusConnection();
  DBusConnection(const DBusConnection&) = delete;
  DBusConnection& operator=(const DBusConnection&) = delete;

  sdbus::IConnection& Get() { return *connection_; }

  // Takes the well-known name for this connection: false when another
  // connection owns it already; throws sdbus::Error for a malformed name or
  // a lost bus.
  bool RequestName(const std::string& name);
  // True when some connection owns the name.
  bool HasOwner(const std::string& name);
  // Waits until some connection owns the name, as a client does after
  // starting a server; false when the time-out passes first.
  bool WaitForName(const std::string& name, std::chrono::milliseconds timeout);

  // Serves incoming calls and signals on a thread of the connection, until
  // StopEventLoop or the destructor. Handlers run on that thread.
  void StartEventLoop();
  void StopEventLoop();

 private:
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> bus_;
  std::thread loop_;
};

}  // namespace Platform
