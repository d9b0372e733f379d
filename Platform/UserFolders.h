#pragma once
// Where each file of the user's own lives. An installed program folder is
// read-only and shared by every user of the machine: settings, history,
// databases, logs and caches live in the user's folders of the desktop's base
// directories, each under "folivex", with the relative names they have in the
// program folder ("DB/Reference.fvd", "Log", "userconfig.xml"). A program
// folder that runs in place (the build tree, or one FOLIVEX_HOME names) keeps
// all of them in itself, as before.

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

enum class UserFolder {
  kSettings,  // settings and history: $XDG_CONFIG_HOME/folivex (~/.config/folivex)
  kData,      // databases and their attachment folders: $XDG_DATA_HOME/folivex (~/.local/share/folivex)
  kState,     // logs: $XDG_STATE_HOME/folivex (~/.local/state/folivex)
  kCache,     // downloads that can be fetched again: $XDG_CACHE_HOME/folivex (~/.cache/folivex)
};

// Every path of the user's own comes from here, also those of files outside
// "folivex" (the profile, the class registrations, the bus's activation
// file, the desktop's shortcuts). A base-directory variable that holds a
// relative path is invalid, as the desktop's rules say, and ignored: its
// default below the home folder is used.

// The user's home folder: HOME when it holds an absolute path, else the
// account's; "/" when neither is known.
std::filesystem::path HomeFolder();

// The desktop's base directory of a kind itself, without "folivex" and
// whether or not the program runs in place: its variable when that holds an
// absolute path, else its default below the home folder.
std::filesystem::path BaseFolder(UserFolder kind);

// Sets the base-directory variables of this process to the folders
// BaseFolder answers, so that the libraries that read them themselves (the
// toolkit, the web engine's data and cache) and the programs started from
// here use the same folders. Called first thing in main, before any thread.
void SetBaseFolderVariables();

// The file whose presence in a writable program folder makes it run in place.
inline constexpr const char* kInPlaceMarker = "folivex-in-place";

// Whether `programFolder` keeps the user's files itself: FOLIVEX_HOME names
// it, or it can be written and holds the marker.
bool RunsInPlace(const std::filesystem::path& programFolder);

// The folder of one kind for the running program: the program folder when it
// runs in place, else the user's base directory of that kind (its variable
// when it holds an absolute path, else the default below HOME) with
// "folivex" below it. The folder is not created.
std::filesystem::path UserFolderPath(UserFolder kind);
std::filesystem::path UserFolderPath(UserFolder kind, const std::filesystem::path& programFolder);

// Makes a folder of the user's own, and those above it, when missing (a
// fresh home has none of them) and checks that files can be made in it.
// Empty when they can; else the system's cause in the user's words
// ("没有写入权限", "所在的磁盘只读", ...).
std::string UnusableFolderReason(const std::filesystem::path& folder);

// The same, with the failure naming the folder and the cause ("无法创建文件夹
// “…”：没有写入权限"); empty when the folder can be used.
std::string MakeUserFolder(const std::filesystem::path& folder);

// The same for the folder a file is written into, on the file's first use.
std::string MakeFolderFor(const std::filesystem::path& file);

// A relative path (backslashes taken as separators, as in ProgramPath) in the
// folder of its kind.
std::filesystem::path UserPath(UserFolder kind, std::string_view relative);
std::filesystem::path UserPath(UserFolder kind, std::string_view relative,
                               const std::filesystem::path& programFolder);

// The kinds of the files the program keeps, by their relative names.
inline std::filesystem::path SettingsPath(std::string_view relative) {
  return UserPath(UserFolder::kSettings, relative);
}
inline std::filesystem::path DataPath(std::string_view relative) { return UserPath(UserFolder::kData, relative); }
inline std::filesystem::path StatePath(std::string_view relative) { return UserPath(UserFolder::kState, relative); }
inline std::filesystem::path CachePath(std::string_view relative) { return UserPath(UserFolder::kCache, relative); }

// A file or folder the program ships and the user may change (the literature
// types "Template.xml", the citation formats of "CitFormats"). The shipped
// one is never written: a change goes to the user's copy in the settings
// folder, under the same relative name, which is read in its place from then
// on. Running in place, both are the same path.
struct UserCopy {
  std::filesystem::path shipped;
  std::filesystem::path user;

  // The user's copy when it exists, else the shipped one.
  std::filesystem::path ForReading() const;
  // Makes the user's copy of a shipped file before a change of a part of it:
  // copies the shipped file when the user has none, creating its folder.
  // True when the user's copy is there afterwards.
  bool MakeUserFile() const;
};
UserCopy UserCopyOf(std::string_view relative);
UserCopy UserCopyOf(std::string_view relative, const std::filesystem::path& programFolder);

}  // namespace Platform
