/*
 * Gives a test its own program folder and environment, and finds the build, source and corpus
 * folders through variables. Both scoped types undo their change on destruction.
 */
#include "tests/support/TempProgramFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Folivex::Test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied, because a later setenv may invalidate getenv's pointer. An unset variable leaves old_
  // empty, unlike one set to an empty string, so the destructor can restore either case.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

TempProgramFolder::TempProgramFolder() {
  std::string pattern = (fs::temp_directory_path() / "folivex-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  env_.emplace("FOLIVEX_HOME", path_.c_str());
}

TempProgramFolder::~TempProgramFolder() {
  // The variable is restored before its folder disappears. Owner rights are added back in case a
  // test took them from the top folder, and the error code keeps the destructor from throwing.
  env_.reset();
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void TempProgramFolder::CopyFromBuild(const fs::path& relative) const {
  fs::path target = path_ / relative;
  fs::create_directories(target.parent_path());
  fs::copy(BuildProgramFolder() / relative, target,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

fs::path TempProgramFolder::WriteFile(const fs::path& relative, std::string_view bytes) const {
  fs::path target = path_ / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
  return target;
}

std::string TempProgramFolder::ReadFile(const fs::path& relative) const { return ReadBytes(path_ / relative); }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
fs::path FromEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) throw std::runtime_error(std::string(name) + " is not set: run the tests through ctest");
  return v;
}
}  // namespace

fs::path BuildProgramFolder() { return FromEnv("FOLIVEX_BUILD_HOME"); }
fs::path SourceFolder() { return FromEnv("FOLIVEX_SOURCE_DIR"); }
fs::path CorpusFolder() { return FromEnv("FOLIVEX_CORPUS"); }

// Allows folders directly below temp and, at any depth, files named .lock. So tasks/.lock passes,
// while tasks/a or tasks/x.txt fails.
bool LeftNoTaskFiles(const fs::path& temp) {
  for (const auto& entry : fs::recursive_directory_iterator(temp))
    if (entry.is_directory() ? entry.path().parent_path() != temp : entry.path().filename() != ".lock") return false;
  return true;
}

}  // namespace Folivex::Test
