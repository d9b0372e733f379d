#include "Platform/FileBytes.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

// Whatever stands at the name, the reader answers and never throws: the
// standard streams throw for a folder.
TEST(ReadFileBytes, GivesTheBytesOfAFileAndNothingForAnythingElse) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "folivex-filebytes-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "a folder");
  std::ofstream(folder / "file.bin", std::ios::binary) << std::string("x\0y\r\n", 5);
  std::ofstream(folder / "empty.txt");
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);

  EXPECT_EQ(Platform::ReadFileBytes(folder / "file.bin"), std::string("x\0y\r\n", 5));
  EXPECT_EQ(Platform::ReadFileBytes(folder / "empty.txt"), std::string());
  for (const char* name : {"a folder", "pipe", "missing"}) EXPECT_EQ(Platform::ReadFileBytes(folder / name), std::nullopt) << name;
  std::filesystem::remove_all(folder);
}

}  // namespace
