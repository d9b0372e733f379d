// A stand-in word-processor add-in in a process of its own: publishes the
// channel's shared memory with the words given on its command line (its own
// process id as the handle), serves the channel's object on the session bus,
// and appends each call it gets to a log file as "<code> <type> <value>".
// "ready" in the log says that it serves; SIGTERM ends it.
//
//   WordAddinPeer <validity> <count> <answer> <log file>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include "Platform/DBusConnection.h"
#include "SRC/SharedMemory.h"
#include "SRC/WordAddinChannel.h"

namespace {

std::atomic<bool> stop{false};

void OnTerm(int) { stop = true; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::int32_t words[3] = {std::stoi(argv[1]), std::stoi(argv[2]), static_cast<std::int32_t>(getpid())};
  const std::int32_t answer = std::stoi(argv[3]);
  std::ofstream log(argv[4], std::ios::app);
  std::mutex logLock;
  std::signal(SIGTERM, OnTerm);

  CSharedMemory memory(WordAddinChannel::kName);
  if (!memory.Open(true, WordAddinChannel::kSize)) return 1;
  std::memcpy(memory.MutableView(), words, sizeof words);

  Platform::DBusConnection connection;
  connection.RequestName(WordAddinChannel::kBusNamePrefix + std::to_string(getpid()));
  auto object = sdbus::createObject(connection.Get(), WordAddinChannel::kObjectPath);
  object->registerMethod("CallCommand")
      .onInterface(WordAddinChannel::kInterface)
      .implementedAs([&](std::int32_t code, sdbus::Variant value) {
        std::string shown = "?";
        if (value.containsValueOfType<std::uint32_t>()) shown = std::to_string(value.get<std::uint32_t>());
        if (value.containsValueOfType<std::int32_t>()) shown = std::to_string(value.get<std::int32_t>());
        std::lock_guard lock(logLock);
        log << code << ' ' << value.peekValueType() << ' ' << shown << std::endl;
        return answer;
      });
  object->finishRegistration();
  connection.StartEventLoop();
  {
    std::lock_guard lock(logLock);
    log << "ready" << std::endl;
  }
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}
