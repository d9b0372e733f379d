#pragma once
// The XML files the tests of the XML classes read.

#include <filesystem>

#include "tests/support/TempProgramFolder.h"

inline std::filesystem::path Fixture(const char* name) {
  return Folivex::Test::SourceFolder() / "SRC/tests/data/xml" / name;
}
