#include "Platform/UserFolders.h"

#include "Platform/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace Platform {

namespace {

struct Base {
  const char* variable;
  const char* belowHome;
};
constexpr Base kBases[] = {{"XDG_CONFIG_HOME", ".config"},
                           {"XDG_DATA_HOME", ".local/share"},
                           {"XDG_STATE_HOME", ".local/state"},
                           {"XDG_CACHE_HOME", ".cache"}};

bool NamedByEnvironment(const std::filesystem::path& programFolder) {
  const char* home = std::getenv("FOLIVEX_HOME");
  return home && *home && GetProgramFolder().lexically_normal() == programFolder.lexically_normal();
}

}  // namespace

std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir == '/') return entry->pw_dir;
  return "/";
}

// A relative value is invalid and ignored.
std::filesystem::path BaseFolder(UserFolder kind) {
  const Base& base = kBases[static_cast<int>(kind)];
  if (const char* value = std::getenv(base.variable); value && *value == '/') return value;
  return HomeFolder() / base.belowHome;
}

void SetBaseFolderVariables() {
  for (const UserFolder kind : {UserFolder::kSettings, UserFolder::kData, UserFolder::kState, UserFolder::kCache})
    setenv(kBases[static_cast<int>(kind)].variable, BaseFolder(kind).c_str(), 1);
}

bool RunsInPlace(const std::filesystem::path& programFolder) {
  // A folder named through FOLIVEX_HOME is used as it stands, as it always was.
  if (NamedByEnvironment(programFolder)) return true;
  std::error_code error;
  return access(programFolder.c_str(), W_OK) == 0 &&
         std::filesystem::is_regular_file(programFolder / kInPlaceMarker, error);
}

std::filesystem::path UserFolderPath(UserFolder kind) { return UserFolderPath(kind, GetProgramFolder()); }

std::filesystem::path UserFolderPath(UserFolder kind, const std::filesystem::path& programFolder) {
  if (RunsInPlace(programFolder)) return programFolder;
  return BaseFolder(kind) / "folivex";
}

std::string UnusableFolderReason(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int code = error.value();
  // A file standing where the folder must be is no error to
  // create_directories on every library version: access tells.
  if (!error && access(folder.c_str(), W_OK | X_OK) != 0) code = errno;
  if (code == 0) return {};
  switch (code) {
    case EACCES:
    case EPERM:
      return "没有写入权限";
    case EROFS:
      return "所在的磁盘只读";
    case ENOSPC:
      return "磁盘已满";
    case EEXIST:
    case ENOTDIR:
      return "同名的文件占用了这个位置";
    case EDQUOT:
      return "磁盘配额已用完";
    case ENAMETOOLONG:
      return "路径太长";
    case ELOOP:
      return "路径中的符号链接过多";
    case EIO:
      return "磁盘读写出错";
    default:
      return "无法写入（" + std::generic_category().message(code) + "）";
  }
}

std::string MakeUserFolder(const std::filesystem::path& folder) {
  const std::string reason = UnusableFolderReason(folder);
  return reason.empty() ? reason : "无法创建文件夹“" + folder.string() + "”：" + reason;
}

std::string MakeFolderFor(const std::filesystem::path& file) { return MakeUserFolder(file.parent_path()); }

std::filesystem::path UserPath(UserFolder kind, std::string_view relative) {
  return UserPath(kind, relative, GetProgramFolder());
}

std::filesystem::path UserPath(UserFolder kind, std::string_view relative,
                               const std::filesystem::path& programFolder) {
  return UserFolderPath(kind, programFolder) / RelativeDataPath(relative);
}

std::filesystem::path UserCopy::ForReading() const {
  std::error_code error;
  return std::filesystem::exists(user, error) ? user : shipped;
}

bool UserCopy::MakeUserFile() const {
  std::error_code error;
  if (std::filesystem::is_regular_file(user, error)) return true;
  std::filesystem::create_directories(user.parent_path(), error);
  return std::filesystem::copy_file(shipped, user, error);
}

UserCopy UserCopyOf(std::string_view relative) { return UserCopyOf(relative, GetProgramFolder()); }

UserCopy UserCopyOf(std::string_view relative, const std::filesystem::path& programFolder) {
  return {programFolder / RelativeDataPath(relative), UserPath(UserFolder::kSettings, relative, programFolder)};
}

}  // namespace Platform
