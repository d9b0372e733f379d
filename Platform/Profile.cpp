#include "Platform/Profile.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "Platform/AtomicFile.h"
#include "Platform/ProfileFile_p.h"
#include "Platform/TextCodec.h"
#include "Platform/UserFolders.h"

namespace Platform {
namespace {

using ProfileFile::ReadStatus;

// The file is read for every call and written for every change, the way the
// registry behaves; profile calls are few (start, close, a selection), so the
// small file costs nothing noticeable. Calls of one process take turns so that
// no change is lost between another call's read and write.
std::mutex& ProfileMutex() {
  static std::mutex mutex;
  return mutex;
}

wxString Wx(std::string_view s) { return wxString::FromUTF8(s.data(), s.size()); }

bool AllowedName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && IsValidUtf8(name);
}

// Null when the file exists but cannot be read as a profile: then nothing may
// be written over it.
std::unique_ptr<wxFileConfig> Load(const std::filesystem::path& file) {
  auto read = ProfileFile::ReadBytes(file);
  if (read.status == ReadStatus::Failed || !IsValidUtf8(read.bytes)) return nullptr;
  wxLogNull quiet;
  wxMemoryInputStream in(read.bytes.data(), read.bytes.size());
  auto config = std::make_unique<wxFileConfig>(in, wxConvUTF8);
  // A value such as "$HOME" or "%PATH%" is text, not something to expand.
  config->SetExpandEnvVars(false);
  return config;
}

bool Save(wxFileConfig& config, const std::filesystem::path& file) {
  wxLogNull quiet;
  wxMemoryOutputStream out;
  if (!config.Save(out, wxConvUTF8)) return false;
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  return ReplaceFileAtomically(file, bytes);
}

// The stored spelling of a name that equals `name` without regard to case.
std::optional<wxString> FindName(wxFileConfig& config, const wxString& name, bool group) {
  wxString found;
  long index = 0;
  bool more = group ? config.GetFirstGroup(found, index) : config.GetFirstEntry(found, index);
  while (more) {
    if (found.CmpNoCase(name) == 0) return found;
    more = group ? config.GetNextGroup(found, index) : config.GetNextEntry(found, index);
  }
  return std::nullopt;
}

// Moves the config into the section; false when it does not exist.
bool EnterSection(wxFileConfig& config, std::string_view section) {
  config.SetPath("/");
  auto group = FindName(config, Wx(section), true);
  if (!group) return false;
  config.SetPath("/" + *group);
  return true;
}

}  // namespace

Profile::Profile(std::string company, std::string application)
    : company_(std::move(company)), application_(std::move(application)) {}

std::filesystem::path Profile::GetPath() const {
  std::filesystem::path base;
  if (const char* dir = std::getenv("FOLIVEX_PROFILE_DIR"); dir && *dir) {
    base = dir;
  } else {
    base = BaseFolder(UserFolder::kSettings);
  }
  return base / company_ / (application_ + ".ini");
}

std::string Profile::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view defaultValue) const {
  if (!AllowedName(section) || !AllowedName(entry)) return std::string(defaultValue);
  std::lock_guard lock(ProfileMutex());
  auto config = Load(GetPath());
  if (!config || !EnterSection(*config, section)) return std::string(defaultValue);
  auto name = FindName(*config, Wx(entry), false);
  wxString value;
  if (!name || !config->Read(*name, &value)) return std::string(defaultValue);
  return value.utf8_string();
}

int Profile::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const {
  const std::string text = GetProfileString(section, entry);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return defaultValue;
  return value;
}

std::vector<std::string> Profile::GetProfileEntries(std::string_view section) const {
  std::vector<std::string> names;
  if (!AllowedName(section)) return names;
  std::lock_guard lock(ProfileMutex());
  auto config = Load(GetPath());
  if (!config || !EnterSection(*config, section)) return names;
  wxString name;
  long index = 0;
  for (bool more = config->GetFirstEntry(name, index); more; more = config->GetNextEntry(name, index))
    names.push_back(name.utf8_string());
  return names;
}

bool Profile::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
  if (!AllowedName(section) || !AllowedName(entry) || !IsValidUtf8(value)) return false;
  std::lock_guard lock(ProfileMutex());
  const auto path = GetPath();
  auto config = Load(path);
  if (!config) return false;
  if (!EnterSection(*config, section)) config->SetPath("/" + Wx(section));
  const wxString name = FindName(*config, Wx(entry), false).value_or(Wx(entry));
  if (!config->Write(name, Wx(value))) return false;
  return Save(*config, path);
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
  char text[16];
  auto [end, ec] = std::to_chars(std::begin(text), std::end(text), value);
  return WriteProfileString(section, entry, std::string_view(text, static_cast<size_t>(end - text)));
}

bool Profile::DeleteProfileEntry(std::string_view section, std::string_view entry) {
  if (!AllowedName(section) || !AllowedName(entry)) return false;
  std::lock_guard lock(ProfileMutex());
  const auto path = GetPath();
  auto config = Load(path);
  if (!config) return false;
  if (!EnterSection(*config, section)) return true;
  auto name = FindName(*config, Wx(entry), false);
  if (!name) return true;
  // An emptied section stays, as an emptied registry key does.
  config->DeleteEntry(*name, false);
  return Save(*config, path);
}

bool Profile::DeleteProfileSection(std::string_view section) {
  if (!AllowedName(section)) return false;
  std::lock_guard lock(ProfileMutex());
  const auto path = GetPath();
  auto config = Load(path);
  if (!config) return false;
  config->SetPath("/");
  auto group = FindName(*config, Wx(section), true);
  if (!group) return true;
  config->DeleteGroup(*group);
  return Save(*config, path);
}

}  // namespace Platform
