// The server side of the two-process D-Bus test: exports the echo object,
// then takes the bus name given on the command line, and serves until a
// client calls Quit.
//
//   platform_dbus_server <bus name>
//
// Exit codes: 0 after Quit, 1 bad command line, 3 the name is taken,
// 4 no bus.
#include <clocale>
#include <cstdio>
#include <string>

#include "Platform/DBusConnection.h"
#include "Platform/tests/dbus/Echo_adaptor.h"

namespace {

class EchoServer : public sdbus::AdaptorInterfaces<org::folivex::Test::Echo_adaptor> {
 public:
  explicit EchoServer(sdbus::IConnection& connection)
      : AdaptorInterfaces(connection, "/org/folivex/Test/Echo"), connection_(connection) {
    registerAdaptor();
  }
  ~EchoServer() { unregisterAdaptor(); }

 private:
  std::string Echo(const std::string& text) override { return "回声：" + text; }
  void Announce(const std::string& text, const int32_t& count) override { emitAnnounced(text, count); }
  void Quit() override { connection_.leaveEventLoop(); }

  sdbus::IConnection& connection_;
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc != 2) return 1;
  try {
    Platform::DBusConnection connection;
    // The object is there before the name, so a client that sees the name
    // can call at once.
    EchoServer server(connection.Get());
    if (!connection.RequestName(argv[1])) return 3;
    connection.Get().enterEventLoop();
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr, "%s: %s\n", error.getName().c_str(), error.getMessage().c_str());
    return 4;
  }
  return 0;
}
