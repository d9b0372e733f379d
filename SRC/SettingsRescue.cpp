#include "Folivex/core/SettingsRescue.h"

#include <ctime>
#include <string>
#include <system_error>

#include "SRC/XmlHelper.h"

namespace SettingsRescue {

namespace {

// Made by the build from the program folder's shipped files.
constexpr unsigned char kConfigDefaults[] = {
#include "ShippedConfig.inc"
};
constexpr unsigned char kUserConfigDefaults[] = {
#include "ShippedUserConfig.inc"
};

std::string TimeStamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Copies without overwriting, so that an earlier kept file stays.
std::optional<std::filesystem::path> KeepCopy(const std::filesystem::path& file, const std::string& stamp) {
  const std::string base = file.filename().string() + ".damaged-" + stamp;
  for (int n = 1; n < 100; ++n) {
    const std::filesystem::path kept = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code error;
    if (std::filesystem::copy_file(file, kept, std::filesystem::copy_options::none, error)) return kept;
    if (error != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

template <std::size_t N>
std::string_view Text(const unsigned char (&bytes)[N]) {
  return {reinterpret_cast<const char*>(bytes), N};
}

}  // namespace

std::string_view ShippedDefaults(std::string_view fileName) {
  if (fileName == "Config.xml") return Text(kConfigDefaults);
  if (fileName == "userconfig.xml") return Text(kUserConfigDefaults);
  return {};
}

std::optional<std::filesystem::path> RestoreIfDamaged(const std::filesystem::path& file, std::string_view defaults,
                                                      std::chrono::system_clock::time_point now) {
  std::error_code error;
  if (defaults.empty() || !std::filesystem::is_regular_file(file, error) || ReadXmlFile(file)) return std::nullopt;
  const auto kept = KeepCopy(file, TimeStamp(now));
  if (!kept) return std::nullopt;
  if (!WriteXmlFile(file, defaults)) {
    std::filesystem::remove(*kept, error);
    return std::nullopt;
  }
  return kept;
}

}  // namespace SettingsRescue
