/*
 * Collects the names of a folder's files closed after being opened without write access. inotify
 * queues the events from construction on; each query drains the queue into the names gathered so
 * far.
 */
#include "tests/support/FileCloseWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace Folivex::Test {

FileCloseWatch::FileCloseWatch(const std::filesystem::path& folder)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_NOWRITE) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

FileCloseWatch::~FileCloseWatch() {
  if (fd_ >= 0) close(fd_);
}

const std::set<std::string>& FileCloseWatch::Closed() {
  alignas(inotify_event) char buffer[4096];
  // The descriptor does not block: on an empty queue read returns -1, which ends the loop.
  for (ssize_t got; fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // An event on the folder itself carries no name.
      if (event->len > 0) closed_.insert(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  return closed_;
}

bool FileCloseWatch::ClosedAll(const std::set<std::string>& names) {
  const std::set<std::string>& closed = Closed();
  return std::ranges::includes(closed, names);
}

}  // namespace Folivex::Test
