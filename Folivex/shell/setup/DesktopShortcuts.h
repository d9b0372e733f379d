#pragma once
// The program's three shortcuts, as per-user desktop entries: starting with
// the session (the autostart folder), on the desktop, and in the
// applications menu (which stands where a quick-launch bar would). The
// general settings page shows a shortcut as on when its file exists, and
// writes or removes the files when it is applied.

#include <cstdint>
#include <filesystem>
#include <string>

enum class ShortcutPlace { Autostart, Desktop, Applications };

struct ShortcutFolders {
  std::filesystem::path autostart;     // $XDG_CONFIG_HOME/autostart
  std::filesystem::path desktop;       // the user's desktop folder
  std::filesystem::path applications;  // $XDG_DATA_HOME/applications

  // The XDG folders of the environment of the moment, with the desktop
  // folder given (the window layer knows the user's folders).
  static ShortcutFolders FromEnvironment(const std::filesystem::path& desktop);
  const std::filesystem::path& Of(ShortcutPlace place) const;
};

// "医学Folivex.desktop" on a Chinese (PRC, 2052) installation, else
// "Folivex.desktop".
std::string ShortcutFileName(std::uint16_t installLanguage);

// The desktop entry that starts `program`: its Exec line quotes the path
// by the desktop-entry rules, so blanks, quotes, "$", "`", "\" and "%" in
// it start the same program.
std::string DesktopEntryText(const std::filesystem::path& program);

// Writes the entry that starts `program` at `target` (replacing one there)
// in one step, making the folder when missing; answers the reason it could
// not, empty when written.
std::string WriteDesktopEntry(const std::filesystem::path& target, const std::filesystem::path& program);

class CDesktopShortcuts {
 public:
  CDesktopShortcuts(ShortcutFolders folders, std::uint16_t installLanguage, std::filesystem::path program);

  std::filesystem::path PathOf(ShortcutPlace place) const;
  bool Exists(ShortcutPlace place) const;
  // Writes the entry (replacing one there) in one step; the folder is made
  // when missing. False when it cannot be written.
  bool Write(ShortcutPlace place) const;
  // Removes the entry; for the autostart place also an entry named after the
  // program's file, which older installations made. A missing file is fine.
  void Remove(ShortcutPlace place) const;

 private:
  ShortcutFolders folders_;
  std::string fileName_;
  std::filesystem::path program_;
};
