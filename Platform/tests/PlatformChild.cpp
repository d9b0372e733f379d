// The other process of the two-process tests: it takes, fills or sets named
// objects as the test asks, reports through the test's ready event, and
// either ends or stays until the test kills it.
//
//   platform_child hold-mutex <mutex> <ready>        create and own, stay
//   platform_child write-mapping <mapping> <text> <ready>   open, write at 4, end
//   platform_child create-mapping <mapping> <text> <ready>  create, write at 4, stay
//   platform_child set-event <event>                 open and set, end
//   platform_child leave-set-event <event> <ready>   create and set, stay
//   platform_child exit <code>
//   platform_child write-args <file> <argument>...   one argument a line
//   platform_child check-folder <folder>             0 when it runs in it
//
// Exit codes: 0 done, 1 bad command line, 2 a named object failed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/KernelObjects.h"

namespace {

int Failed(const Platform::CKernelObject& object) {
  std::fprintf(stderr, "%s\n", object.Error().c_str());
  return 2;
}

int SetReady(const char* name) {
  Platform::CNamedEvent ready;
  if (!ready.Open(name) || !ready.Set()) return Failed(ready);
  return 0;
}

[[noreturn]] void Stay() {
  for (;;) pause();
}

void WriteAt4(Platform::CFileMapping& mapping, const std::string& text) {
  if (mapping.Size() <= 4) return;
  std::memcpy(mapping.Data() + 4, text.c_str(), std::min(text.size() + 1, mapping.Size() - 4));
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc < 2) return 1;
  const std::string command = argv[1];

  if (command == "hold-mutex" && argc == 4) {
    Platform::CNamedMutex mutex;
    if (!mutex.Create(argv[2]) || !mutex.Lock(std::chrono::milliseconds::zero())) return Failed(mutex);
    if (int rc = SetReady(argv[3])) return rc;
    Stay();
  }
  if ((command == "write-mapping" || command == "create-mapping") && argc == 5) {
    Platform::CFileMapping mapping;
    const bool create = command == "create-mapping";
    if (!(create ? mapping.Create(argv[2], 1024) : mapping.Open(argv[2]))) return Failed(mapping);
    WriteAt4(mapping, argv[3]);
    if (int rc = SetReady(argv[4])) return rc;
    if (create) Stay();
    return 0;
  }
  if (command == "set-event" && argc == 3) {
    Platform::CNamedEvent event;
    if (!event.Open(argv[2]) || !event.Set()) return Failed(event);
    return 0;
  }
  if (command == "leave-set-event" && argc == 4) {
    Platform::CNamedEvent event;
    if (!event.Create(argv[2]) || !event.Set()) return Failed(event);
    if (int rc = SetReady(argv[3])) return rc;
    Stay();
  }
  if (command == "exit" && argc == 3) return std::atoi(argv[2]);
  if (command == "write-args" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    return out ? 0 : 2;
  }
  if (command == "check-folder" && argc == 3) {
    return std::filesystem::equivalent(std::filesystem::current_path(), argv[2]) ? 0 : 2;
  }
  return 1;
}
