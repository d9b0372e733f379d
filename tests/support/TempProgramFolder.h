#pragma once
// A program folder of its own for one test: a fresh temporary folder, named
// through FOLIVEX_HOME while the object lives, removed with everything in it
// afterwards. Tests that need the shipped data copy it in from the build's
// program folder.

#include <filesystem>
#include <optional>
#include <string>

namespace Folivex::Test {

// Sets (or, with nullptr, removes) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Copies a file or folder of the build's program folder (relative path)
  // into this one.
  void CopyFromBuild(const std::filesystem::path& relative) const;

  // Writes a file below this folder, creating its folders.
  std::filesystem::path WriteFile(const std::filesystem::path& relative, std::string_view bytes) const;
  std::string ReadFile(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
  std::optional<ScopedEnv> env_;
};

// The whole content of a file, as bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// The build's program folder (build/folivex), where programs, plug-ins and
// data land.
std::filesystem::path BuildProgramFolder();
// The source tree and the shared corpus of real files from other programs.
std::filesystem::path SourceFolder();
std::filesystem::path CorpusFolder();

// Whether a task left nothing in the temporary folder `temp` (its TMPDIR):
// at most the parent of the private task folders, with no folder in it.
bool LeftNoTaskFiles(const std::filesystem::path& temp);

}  // namespace Folivex::Test
