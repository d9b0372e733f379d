/*
 * Exercises CFileStream on real files in a temporary program folder, both directly and through
 * CStreamHelper, which turns the stream calls into plain return values. The first test follows one
 * stream through writing, seeking and resizing and then checks the bytes left on disk. The second
 * copies from a file into a memory stream and goes through the failures. The last one checks
 * TrimStreamTrailingNulls on memory streams alone.
 */
#include "SRC/FileStream.h"
#include "SRC/StreamHelper.h"

#include "Platform/MemoryStream.h"
#include "tests/support/TempProgramFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

TEST(CFileStream, WritesSeeksSizesAndReportsTheFile) {
  Folivex::Test::TempProgramFolder folder;
  const std::string path = (folder.Path() / "out.bin").string();
  {
    CFileStream file(CFileStream::OpenForWriting(path), path);
    ASSERT_TRUE(file.IsOpen());
    CStreamHelper helper(&file);
    EXPECT_EQ(helper.Write("hello world", 11), 11u);
    EXPECT_EQ(helper.GetSize(), 11u);
    EXPECT_EQ(helper.GetPosition(), 11u);
    EXPECT_EQ(helper.Seek(6, STREAM_SEEK_SET), 6u);
    // The position is 6 here, past the new end, so the next write needs the seek to the end first.
    // “hello” and “!” then give the 6 bytes that Stat reports.
    EXPECT_TRUE(helper.SetSize(5));
    EXPECT_EQ(helper.GetSize(), 5u);
    EXPECT_EQ(helper.Seek(0, STREAM_SEEK_END), 5u);
    EXPECT_EQ(helper.Write("!", 1), 1u);

    STATSTG stat;
    ASSERT_EQ(file.Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.name, path);
    EXPECT_EQ(stat.cbSize, 6u);
    EXPECT_NE(stat.mtime.time_since_epoch().count(), 0);
    // The same struct is used again with the path still in it, so the empty name below shows that
    // Stat clears the field rather than leaving it alone.
    ASSERT_EQ(file.Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_TRUE(stat.name.empty());
    EXPECT_EQ(file.LockRegion(0, 6, 0), S_OK);
    EXPECT_EQ(file.UnlockRegion(0, 6, 0), S_OK);
    EXPECT_EQ(file.Commit(0), E_NOTIMPL);
    // Starts out non-null so that the null seen afterwards must have been written by the failing
    // Clone.
    IStream* clone = &file;
    EXPECT_EQ(file.Clone(&clone), E_NOTIMPL);
    EXPECT_EQ(clone, nullptr);
    IStream* self = nullptr;
    EXPECT_EQ(file.QueryInterface(&self), S_OK);
    EXPECT_EQ(self, &file);
  }
  EXPECT_EQ(folder.ReadFile("out.bin"), "hello!");

  // Opening for writing keeps what the file holds (a resume needs it).
  CFileStream again(CFileStream::OpenForWriting(path), path);
  EXPECT_EQ(CStreamHelper(&again).GetSize(), 6u);
}

TEST(CFileStream, CopiesInBlocksAndReportsFailures) {
  Folivex::Test::TempProgramFolder folder;
  const std::string content(10000, 'x');
  const auto path = folder.WriteFile("in.bin", content);
  CFileStream file(::open(path.c_str(), O_RDONLY | O_CLOEXEC), path.string());
  auto memory = CMemoryStream::Create();
  std::uint64_t read = 0, written = 0;
  EXPECT_EQ(file.CopyTo(memory, 9000, &read, &written), S_OK);
  EXPECT_EQ(read, 9000u);
  EXPECT_EQ(written, 9000u);
  // Only 1000 of the 10000 bytes are left after the first copy. Reaching the end early is still
  // S_OK, so a caller learns of a short copy from the counts alone.
  EXPECT_EQ(file.CopyTo(memory, 5000, &read, &written), S_OK);
  EXPECT_EQ(read, 1000u);  // the end of the file
  EXPECT_EQ(memory->Bytes().size(), 10000u);
  EXPECT_EQ(file.CopyTo(nullptr, 1, &read, &written), E_INVALIDARG);
  // Writing to a file opened for reading fails with the system's error.
  EXPECT_EQ(file.Write("a", 1, nullptr), HResultFromErrno(EBADF));

  CFileStream none(-1, "");
  EXPECT_TRUE(FAILED(none.Seek(0, STREAM_SEEK_SET, nullptr)));
  // A helper without a stream reports size 0 instead of failing, and Create gives it one that can
  // be written.
  CStreamHelper empty(nullptr);
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_TRUE(empty.Create());
  EXPECT_EQ(empty.Write("ab", 2), 2u);
  EXPECT_EQ(empty.GetSize(), 2u);
}

// At most 32 bytes go in one call: 40 letters and 40 zeros make 80 bytes, of which 48 stay. A zero
// followed by another byte is content and is kept.
TEST(TrimStreamTrailingNulls, CutsOnlyTheZerosAtTheEndOfTheLast32Bytes) {
  struct Case {
    const char* label;
    std::string bytes;
    std::size_t size;
  };
  const std::string body(40, 'x');
  const Case cases[] = {
      {"no zeros", body, 40},
      {"five zeros", body + std::string(5, '\0'), 40},
      {"31 zeros", body + std::string(31, '\0'), 40},
      {"32 zeros", body + std::string(32, '\0'), 40},
      {"40 zeros: 32 go", body + std::string(40, '\0'), 48},
      {"a zero further back stays", body + std::string(1, '\0') + "y", 42},
      {"shorter than 32 bytes", std::string("ab") + std::string(5, '\0'), 2},
      {"five bytes, all zeros", std::string(5, '\0'), 0},
      {"empty", std::string(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CComPtr<CMemoryStream> stream = CMemoryStream::Create({c.bytes.begin(), c.bytes.end()});
    TrimStreamTrailingNulls(stream);
    EXPECT_EQ(stream->Bytes().size(), c.size);
  }
}

}  // namespace
