/*
 * Checks the start folders in order and words the first refusal as a message for the user.
 */
#include "Folivex/shell/frame/FolivexAppFolders.h"

#include "Platform/UserFolders.h"

namespace FolivexAppFolders {

std::string StartFolderProblem(const std::filesystem::path& dataFolder, const std::filesystem::path& settingsFolder) {
  const struct {
    // Refers to the parameters, which outlive this table.
    const std::filesystem::path& folder;
    const char* name;
    const char* holds;
  } folders[] = {{dataFolder, "用户数据文件夹", "程序的数据库"}, {settingsFolder, "用户设置文件夹", "程序的设置"}};
  for (const auto& [folder, name, holds] : folders) {
    const std::string reason = Platform::UnusableFolderReason(folder);
    // An empty reason means usable; if both folders fail, only the data folder is named.
    if (reason.empty()) continue;
    return std::string("无法使用") + name + "“" + folder.string() + "”：" + reason + "。" + holds +
           "保存在这个文件夹中，程序将退出；请检查该文件夹的权限后重新启动。";
  }
  return {};
}

}  // namespace FolivexAppFolders
