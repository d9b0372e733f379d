#pragma once
// Where the proxy password is kept: not in "Config.xml", which lies in the
// program folder where every user of the installation and every backup of it
// can read it, but in a file of the user's own profile folder that only the
// user may read ("Folivex 4.0.proxy" beside the profile "Folivex 4.0.ini").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CProxyPasswordStore {
 public:
  // Follows the environment of the moment, as the profile does.
  static std::filesystem::path GetPath();

  // Nothing when no password was stored.
  std::optional<std::string> Read() const;
  // An empty password removes the file. False when it cannot be written;
  // the file stays as it was.
  bool Write(std::string_view password) const;
};

// Replaces the file whole by one holding `bytes`; a new file only the user
// may read, an existing one keeps its mode. An empty text removes it. False
// when it cannot be written: the old file stays as it was. Every secret of
// the user's own is kept this way.
bool WriteUserOnlyFile(const std::filesystem::path& path, std::string_view bytes);
