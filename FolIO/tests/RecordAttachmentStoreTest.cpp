#include "FolIO/AttachmentStore.h"

#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using FolIO::AttachmentStore;
using Folivex::Test::TempProgramFolder;

class RecordAttachmentStoreTest : public ::testing::Test {
protected:
    TempProgramFolder home;
    fs::path database = home.Path() / "DB" / "lab.fvd";
    AttachmentStore store{database};
};

TEST_F(RecordAttachmentStoreTest, KeepsFilesBesideTheDatabase)
{
    EXPECT_EQ(store.Folder(), home.Path() / "DB" / "lab_mdb");
    const fs::path source = home.WriteFile("in/论文.pdf", "%PDF-1.4");
    EXPECT_EQ(store.StoreFile(source, "论文.pdf"), "论文.pdf");
    EXPECT_EQ(store.StoreFile(source, "论文.pdf"), "论文(1).pdf");
    EXPECT_EQ(home.ReadFile("DB/lab_mdb/论文(1).pdf"), "%PDF-1.4");

    auto stream = CMemoryStream::Create({'a', 'b', 'c'});
    EXPECT_EQ(store.StoreStream(stream, "AppealResult.pdf"), "AppealResult.pdf");
    EXPECT_EQ(home.ReadFile("DB/lab_mdb/AppealResult.pdf"), "abc");

    store.Remove("论文.pdf");
    EXPECT_FALSE(fs::exists(store.Folder() / "论文.pdf"));
    EXPECT_NO_THROW(store.Remove("论文.pdf"));
}

TEST_F(RecordAttachmentStoreTest, RefusesNamesThatLeaveTheFolder)
{
    const fs::path source = home.WriteFile("in/a.pdf", "x");
    const fs::path outside = home.WriteFile("DB/keep.txt", "keep");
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
    EXPECT_TRUE(!fs::exists(store.Folder()) || fs::is_empty(store.Folder()));
}

TEST_F(RecordAttachmentStoreTest, MissingSourceIsAnError)
{
    EXPECT_THROW(store.StoreFile(home.Path() / "nothing.pdf", "nothing.pdf"), CComError);
}

} // namespace
