#pragma once
// Which files of a folder something opened only to read and closed again,
// whoever did it (this process or another), from the moment the watch is
// set: a file dialog that reads the files it lists to tell their content
// type leaves such closes.

#include <filesystem>
#include <set>
#include <string>

namespace Folivex::Test {

class FileCloseWatch {
 public:
  explicit FileCloseWatch(const std::filesystem::path& folder);
  ~FileCloseWatch();
  FileCloseWatch(const FileCloseWatch&) = delete;
  FileCloseWatch& operator=(const FileCloseWatch&) = delete;

  // The descriptor that turns readable when a close was seen; -1 when the
  // watch could not be set.
  int Descriptor() const { return fd_; }

  // The names of the files closed so far, reading what came meanwhile.
  const std::set<std::string>& Closed();

  // Whether each of `names` was closed.
  bool ClosedAll(const std::set<std::string>& names);

 private:
  int fd_ = -1;
  std::set<std::string> closed_;
};

}  // namespace Folivex::Test
