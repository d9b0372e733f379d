#include "CiteUpgradeTool/ReferenceTypeMap.h"

#include <charconv>
#include <map>
#include <mutex>

#include "CiteUpgradeTool/CiteUpgradeTexts.h"
#include "Platform/ProgramFolder.h"
#include "SRC/DomDocument.h"

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::map<unsigned long, std::string>& Map() {
  static std::map<unsigned long, std::string> map;
  return map;
}
std::function<void(const char*)>& FailureHandler() {
  static std::function<void(const char*)> handler;
  return handler;
}

// False when the file cannot be loaded.
bool Fill(std::map<unsigned long, std::string>& map) {
  CDomDocument config;
  if (!config.Load(Platform::ProgramPath("PluginConfig.xml"))) return false;
  const CDomNodeList types = config.SelectNodes("/Config/AllTypes/Type");
  for (long i = 0; i < types.GetLength(); ++i) {
    const CDomNode type = types.GetItem(i);
    if (std::optional<unsigned long> number = ParseOldTypeNumber(type.GetAttribute("oldid").GetWideText()))
      map.insert_or_assign(*number, type.GetAttribute("id").GetWideText());
  }
  return true;
}

}  // namespace

std::optional<unsigned long> ParseOldTypeNumber(std::string_view text) {
  const size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return text.empty() ? std::nullopt : std::optional<unsigned long>(0);
  text.remove_prefix(first);
  unsigned long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc()) {
    if (first > 0 && error == std::errc::invalid_argument) return 0;
    return std::nullopt;
  }
  return number;
}

std::string LoadReferenceTypeMap(std::string_view oldType) {
  bool failed = false;
  std::string id;
  {
    std::lock_guard guard(Lock());
    auto& map = Map();
    if (map.empty()) failed = !Fill(map);
    if (std::optional<unsigned long> number = ParseOldTypeNumber(oldType)) {
      if (auto found = map.find(*number); found != map.end()) id = found->second;
    }
  }
  if (failed && FailureHandler()) FailureHandler()(CiteUpgradeTexts::kConfigFailed);
  return id;
}

void SetReferenceTypeFailureHandler(std::function<void(const char*)> handler) {
  std::lock_guard guard(Lock());
  FailureHandler() = std::move(handler);
}

void ResetReferenceTypeMap() {
  std::lock_guard guard(Lock());
  Map().clear();
}
