#include "Folivex/ui/ExternalOpener.h"

#include <gio/gio.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <fstream>
#include <optional>
#include <system_error>

#include "Folivex/ui/ProgramFileLookup.h"
#include "SRC/TraceLog.h"

namespace fs = std::filesystem;

namespace {

// Extensions the desktop starts rather than shows: shell and interpreter
// scripts, launchers, self-extracting images, and the Windows programs a
// compatibility layer would run.
constexpr std::array<std::string_view, 24> kProgramExtensions{
    "desktop", "sh",  "bash", "zsh", "csh", "ksh", "fish", "run", "bin", "appimage", "py",  "pyc",
    "pl",      "rb",  "php",  "jar", "exe", "com", "bat",  "cmd", "msi", "vbs",      "ps1", "scr"};

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return lower;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

// The scheme of an address ("http"), lower-cased; empty for a path. One
// letter before the colon is a Windows drive ("C:\..."), not a scheme.
std::string SchemeOf(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return {};
  const auto isAlpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(static_cast<unsigned char>(text[0]))) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return AsciiLower(text.substr(0, colon));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a "file:" address: "file:///p" or "file://localhost/p",
// percent escapes decoded. Nothing for another host or a broken escape.
std::optional<std::string> PathOfFileAddress(std::string_view address) {
  std::string_view rest = address.substr(5);  // after "file:"
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string host = AsciiLower(rest.substr(0, slash));
  if (!host.empty() && host != "localhost") return std::nullopt;
  rest.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size() || HexValue(rest[i + 1]) < 0 || HexValue(rest[i + 2]) < 0) return std::nullopt;
    const char decoded = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
    if (decoded == '\0') return std::nullopt;
    path += decoded;
    i += 2;
  }
  return path;
}

bool StartsAsScript(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[2] = {};
  return in.read(head, 2) && head[0] == '#' && head[1] == '!';
}

bool HasProgramExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) return false;
  extension = AsciiLower(std::string_view(extension).substr(1));
  return std::find(kProgramExtensions.begin(), kProgramExtensions.end(), extension) != kProgramExtensions.end();
}

ExternalOpenDecision Refuse(std::string message) {
  ExternalOpenDecision decision;
  decision.message = std::move(message);
  return decision;
}

ExternalOpenDecision DecideFile(const std::string& written) {
  const fs::path path(written);
  if (!path.is_absolute()) return Refuse("找不到文件：" + written);
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  if (ec) return Refuse("找不到文件：" + written);
  const fs::file_status status = fs::status(resolved, ec);
  if (ec) return Refuse("找不到文件：" + written);
  if (fs::is_directory(status)) return {ExternalOpenKind::File, resolved.string(), {}};
  if (!fs::is_regular_file(status)) return Refuse("无法打开此文件：" + written);
  // The name as written and the file it leads to both count: a link named
  // "paper.pdf" may point at a launcher.
  if (IsProgramFile(resolved) || HasProgramExtension(path) || HasProgramExtension(resolved) ||
      StartsAsScript(resolved)) {
    return Refuse("为安全起见，不能打开程序或脚本文件：" + written);
  }
  return {ExternalOpenKind::File, resolved.string(), {}};
}

CDesktopLauncher& DesktopLauncher() {
  static CDesktopLauncher launcher;
  return launcher;
}

IExternalLauncher* g_launcher = nullptr;

bool LaunchUri(const char* uri) {
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri, nullptr, &error) != FALSE;
  if (!launched) {
    TRACE_LOG(TraceLevel::Warning, "没有打开%s：%s", uri, error ? error->message : "");
  }
  if (error) g_error_free(error);
  return launched;
}

// The file manager selects the file; false when none answers on the bus.
bool AskFileManager(const fs::path& file) {
  gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  if (!uri) return false;
  const std::string address(uri);
  g_free(uri);
  try {
    auto connection = sdbus::createSessionBusConnection();
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1");
    proxy->callMethod("ShowItems")
        .onInterface("org.freedesktop.FileManager1")
        .withArguments(std::vector<std::string>{address}, std::string())
        .withTimeout(std::chrono::seconds(5));
    return true;
  } catch (const sdbus::Error&) {
    return false;
  }
}

}  // namespace

ExternalOpenDecision DecideExternalOpen(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  const std::string written(trimmed);
  if (trimmed.empty()) return Refuse("没有可打开的地址或文件。");
  if (HasControlCharacter(trimmed)) return Refuse("不支持打开此链接：" + written);

  const std::string scheme = SchemeOf(trimmed);
  if (scheme.empty()) return DecideFile(written);
  const std::string_view rest = trimmed.substr(scheme.size() + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/') {
      return {ExternalOpenKind::Address, written, {}};
    }
  } else if (scheme == "mailto") {
    if (!rest.empty()) return {ExternalOpenKind::Address, written, {}};
  } else if (scheme == "file") {
    if (const auto path = PathOfFileAddress(trimmed)) return DecideFile(*path);
  }
  return Refuse("不支持打开此链接：" + written);
}

bool CDesktopLauncher::OpenAddress(const std::string& address) { return LaunchUri(address.c_str()); }

bool CDesktopLauncher::OpenFile(const fs::path& path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) {
    if (error) g_error_free(error);
    return false;
  }
  const bool launched = LaunchUri(uri);
  g_free(uri);
  return launched;
}

IExternalLauncher& ExternalLauncher() { return g_launcher ? *g_launcher : DesktopLauncher(); }

IExternalLauncher* SetExternalLauncher(IExternalLauncher* launcher) {
  IExternalLauncher* previous = g_launcher;
  g_launcher = launcher;
  return previous;
}

ExternalOpenResult OpenExternal(std::string_view text) {
  const ExternalOpenDecision decision = DecideExternalOpen(text);
  switch (decision.kind) {
    case ExternalOpenKind::Address:
      if (ExternalLauncher().OpenAddress(decision.target)) return {true, {}};
      return {false, "没有可以打开此地址的程序：" + decision.target};
    case ExternalOpenKind::File:
      if (ExternalLauncher().OpenFile(decision.target)) return {true, {}};
      return {false, "没有可以打开此文件的程序：" + decision.target};
    case ExternalOpenKind::Refused:
      break;
  }
  return {false, decision.message};
}

ExternalOpenResult ShowInFolder(std::string_view path) {
  const std::string written(Trim(path));
  std::error_code ec;
  if (written.empty() || !fs::path(written).is_absolute() || !fs::exists(written, ec))
    return {false, "找不到文件：" + written};
  if (AskFileManager(written)) return {true, {}};
  return OpenExternal(fs::path(written).parent_path().string());
}
