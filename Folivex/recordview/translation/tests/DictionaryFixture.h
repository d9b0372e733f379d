#pragma once
// Dictionary files for tests, made by the same generator as the shipped one.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace Folivex::Test {

// Runs the generator over `words` ("key\tmeaning" lines) into "made.dic" of
// the folder and answers the file's bytes.
inline std::string MakeDictionary(const TempProgramFolder& folder, const std::string& words, int perBlock) {
  const std::filesystem::path list = folder.WriteFile("words.txt", words);
  const std::filesystem::path out = folder.Path() / "made.dic";
  const std::string command = std::string("\"") + FOLIVEX_MAKE_DICTIONARY + "\" --per-block " +
                              std::to_string(perBlock) + " --header \"Test dictionary\" \"" + list.string() +
                              "\" \"" + out.string() + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return folder.ReadFile("made.dic");
}

}  // namespace Folivex::Test
