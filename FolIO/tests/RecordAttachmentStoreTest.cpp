/*
 * Checks the store that keeps attachment files in a folder beside the database file. Files and
 * streams go in under a wished name, and the store answers with the name it really used, which is
 * the one later calls need. Names that could lead out of the folder must be refused alike when
 * storing, removing or asking for a path. Further tests cover large copies with holes, a copy
 * stopped by its progress callback, and taking over a file that already lies in the folder.
 */
#include "FolIO/AttachmentStore.h"

#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using FolIO::AttachmentStore;
using Folivex::Test::TempProgramFolder;

class RecordAttachmentStoreTest : public ::testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom, the database path
    // needs home, and the store needs the path.
    TempProgramFolder home;
    fs::path database = home.Path() / "DB" / "lab.fvd";
    AttachmentStore store{database};
};

TEST_F(RecordAttachmentStoreTest, KeepsFilesBesideTheDatabase)
{
    // The folder takes the database's base name plus "_mdb", whatever the extension: lab.fvd gives
    // lab_mdb.
    EXPECT_EQ(store.Folder(), home.Path() / "DB" / "lab_mdb");
    const fs::path source = home.WriteFile("in/论文.pdf", "%PDF-1.4");
    EXPECT_EQ(store.StoreFile(source, "论文.pdf"), "论文.pdf");
    // A taken name gets a number before its extension, even when the content is the same. The
    // existing file is not overwritten.
    EXPECT_EQ(store.StoreFile(source, "论文.pdf"), "论文(1).pdf");
    EXPECT_EQ(home.ReadFile("DB/lab_mdb/论文(1).pdf"), "%PDF-1.4");

    auto stream = CMemoryStream::Create({'a', 'b', 'c'});
    EXPECT_EQ(store.StoreStream(stream, "AppealResult.pdf"), "AppealResult.pdf");
    EXPECT_EQ(home.ReadFile("DB/lab_mdb/AppealResult.pdf"), "abc");

    store.Remove("论文.pdf");
    EXPECT_FALSE(fs::exists(store.Folder() / "论文.pdf"));
    // Removing a file that is already gone is no error, so a caller may repeat it.
    EXPECT_NO_THROW(store.Remove("论文.pdf"));
}

TEST_F(RecordAttachmentStoreTest, RefusesNamesThatLeaveTheFolder)
{
    const fs::path source = home.WriteFile("in/a.pdf", "x");
    // Lies right where "../keep.txt" leads from the store's folder, so an escape would overwrite
    // or delete it.
    const fs::path outside = home.WriteFile("DB/keep.txt", "keep");
    // The backslash counts as a separator too, although POSIX allows it within a file name.
    const char* bad[] = {"../keep.txt", "..", ".", "", "/etc/passwd", "sub/a.pdf", "..\\keep.txt", "a\nb"};
    for (const char* name : bad) {
        try {
            store.StoreFile(source, name);
            ADD_FAILURE() << "stored as: " << name;
        } catch (const CComError& e) {
            EXPECT_EQ(e.Error(), E_INVALIDARG) << name;
        }
        EXPECT_THROW(store.Remove(name), CComError) << name;
        EXPECT_THROW(store.PathOf(name), CComError) << name;
    }
    EXPECT_EQ(home.ReadFile("DB/keep.txt"), "keep");
    // The store may or may not have created its folder by now. Either way nothing may lie in it.
    EXPECT_TRUE(!fs::exists(store.Folder()) || fs::is_empty(store.Folder()));
}

TEST_F(RecordAttachmentStoreTest, MissingSourceIsAnError)
{
    EXPECT_THROW(store.StoreFile(home.Path() / "nothing.pdf", "nothing.pdf"), CComError);
}

} // namespace

namespace {

// Allocated bytes of a file.
std::uintmax_t Allocated(const fs::path& path)
{
    struct stat status {};
    // st_blocks counts units of 512 bytes, whatever the block size of the file system. A file that
    // cannot be examined counts as 0.
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_blocks) * 512 : 0;
}

// A 16 MiB file with data only at its start and in its middle, and nothing
// at its end.
fs::path MakeSparseFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "start";
    // Growing the file from 5 bytes to 16 MiB writes no data, which leaves a hole where the file
    // system supports holes.
    fs::resize_file(path, 16 << 20);
    // Opened for reading and writing, because opening for output alone would cut the file back to
    // nothing.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(8 << 20);
    file << "middle";
    return path;
}

} // namespace

// A sparse file stays sparse and whole; a copy stopped half-way leaves
// nothing; progress reaches the size.
TEST_F(RecordAttachmentStoreTest, ASparseFileStaysSparseAndAStoppedCopyLeavesNothing)
{
    const fs::path source = MakeSparseFile(home.Path() / "in" / "disk.img");
    std::uint64_t last = 0;
    // Returning true lets the copy go on. The progress may not run backwards and must count the
    // holes as well, or it would not end at the full size.
    const std::string name = store.StoreFile(source, "disk.img", [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, 16u << 20);
        EXPECT_GE(done, last);
        last = done;
        return true;
    });
    EXPECT_EQ(last, 16u << 20);
    const fs::path copy = store.PathOf(name);
    // The source ends in a hole, so a copy that wrote only the data would come out short, at 8 MiB
    // and a few bytes.
    EXPECT_EQ(fs::file_size(copy), fs::file_size(source));
    EXPECT_EQ(FolIO::Test::FileBytes(copy), FolIO::Test::FileBytes(source));
    // Compared with the source and not with a fixed figure, so it also holds where the file system
    // keeps no holes. The extra 1 MiB leaves room for different block layouts.
    EXPECT_LE(Allocated(copy), Allocated(source) + (1 << 20)) << "the holes stay holes";

    // Data everywhere, stopped after the first chunk.
    const fs::path full = home.WriteFile("in/full.bin", std::string(20 << 20, 'x'));
    // The first call returns true (1 < 2) and the second false (2 < 2). A count of exactly 2 shows
    // that nothing is reported after the stop.
    int calls = 0;
    try {
        store.StoreFile(full, "full.bin", [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
        ADD_FAILURE() << "a stopped copy was stored";
    } catch (const CComError& e) {
        EXPECT_EQ(e.Error(), E_ABORT);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(fs::exists(store.Folder() / "full.bin"));
}

// Only a file of the folder itself is taken over as a kept copy.
TEST_F(RecordAttachmentStoreTest, AKeptCopyMustLieInTheFolder)
{
    const fs::path source = home.WriteFile("in/a.pdf", "x");
    const std::string name = store.StoreFile(source, "a.pdf");
    EXPECT_EQ(store.KeptName(store.Folder() / name), name);
    // The detour through "." names the same place, so the location decides and not the spelling of
    // the path.
    EXPECT_EQ(store.KeptName(home.Path() / "DB" / "." / "lab_mdb" / name), name);
    // Refused are a file outside the folder, a name with no file behind it, and a path that leads
    // to the folder itself.
    for (const fs::path& path : {source, store.Folder() / "missing.pdf", store.Folder() / ".." / "lab_mdb"})
        EXPECT_THROW(store.KeptName(path), CComError) << path;
}
