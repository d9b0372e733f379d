// "Config.xml" from any bytes: a file that loads is read section by section,
// changed and saved; the saved file must load again and give back the same
// sections, the proxy password included, whose clear-text copy must be gone.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Folivex/core/OperateConfig.h"
#include "Platform/ComError.h"
#include "SRC/XmlHelper.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-config-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

struct Sections {
  tagProxyInfo proxy;
  tagReadMark readMark;
  tagListColor color;
  tagFolderDisplay folder;
  tagFontInfo font;
  tagUpdateInfo update;
  bool operator==(const Sections&) const = default;
};

Sections ReadSections(COperateConfig& config) {
  Sections s;
  config.GetProxyInfo(s.proxy);
  config.GetReadMark(s.readMark);
  config.GetListColor(s.color);
  config.GetFolderDisplay(s.folder);
  config.GetFontInfo("LIST", s.font);
  config.GetUpdateInfo(s.update);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FOLIVEX_HOME", Folder().c_str(), 1);
  setenv("FOLIVEX_PROFILE_DIR", (Folder() / "profile").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = Folder() / "Config.xml";
  std::filesystem::remove(CProxyPasswordStore::GetPath());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  COperateConfig config;
  if (!config.Load(file)) return 0;
  Sections read;
  try {
    read = ReadSections(config);
    config.GetDisplayEmptyField();
    config.GetSearchPluginOrder();
    config.GetAppealHost();
    config.GetRssViewStyle();
    config.IsMainField("Title");
    tagSearchRepeat repeat;
    config.GetSearchRepeat(repeat);
    config.SetDisplayFactor(!config.GetDisplayFactor());
  } catch (const CComError&) {
    return 0;  // a section the file's shape cannot hold: callers log it
  }
  if (!config.Save()) return 0;
  if (XmlDocPtr saved = ReadXmlFile(file); !saved || SelectXmlNode(AsXmlNode(saved.get()), "CONFIG/SETUP/PROXY/@PASSWORD"))
    std::abort();  // a clear-text password was saved, or the file does not parse
  COperateConfig again;
  if (!again.Load(file)) std::abort();  // the saved file must load
  if (!(ReadSections(again) == read)) std::abort();  // a section changed on its way through the file
  return 0;
}
