// A file dialog in the engine's process that lists a database's folder reads
// the database, its "-wal" and its "-shm" to tell their content type, and
// closes them again. Another program that reads the database afterwards must
// still see the engine's locks: it must neither take itself for the last
// user, fold the log into the file and delete it, nor miss what the engine
// saves afterwards.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/tests/SqlFixtures.h"
#include "tests/support/EventWait.h"
#include "tests/support/FileCloseWatch.h"
#include "tests/support/TempProgramFolder.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using FolIO::Test::RunSqliteProgram;

TEST(FileDialogLocksTest, AFileChooserOnTheDatabasesFolderLeavesItsLocksHeld)
{
    Folivex::Test::TempProgramFolder home;
    const std::filesystem::path folder = home.Path() / "lib";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "test.fvd";
    FolIO::Test::MakeTemplateDatabase(path);
    // As the program opens its library: the log beside the file, then its
    // first read.
    CComPtr<ISqlDatabase> db = FolIO::Test::OpenSqlDatabase(path);
    ASSERT_EQ(db->UseWriteAheadLog(), S_OK);
    ASSERT_EQ(db->Execute("SELECT count(*) FROM Literature"), S_OK);
    // A log with something in it: the dialog reads no empty file.
    ASSERT_EQ(db->Execute("INSERT INTO Literature(Title) VALUES('选择文件之前的题录')"), S_OK);

    Folivex::Test::FileCloseWatch watch(folder);
    ASSERT_GE(watch.Descriptor(), 0);
    GtkWidget* dialog = gtk_file_chooser_dialog_new("打开数据库", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "取消",
                                                    GTK_RESPONSE_CANCEL, nullptr);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
    gtk_widget_show(dialog);
    const std::set<std::string> files = {"test.fvd", "test.fvd-wal", "test.fvd-shm"};
    const bool read = Folivex::Test::DispatchUntil([&] { return watch.ClosedAll(files); });
    gtk_widget_destroy(dialog);
    std::string closed;
    for (const std::string& name : watch.Closed())
        closed += " " + name;
    ASSERT_TRUE(read) << "the chooser did not read the database's files; closed:" << closed;

    EXPECT_EQ(RunSqliteProgram(path, "SELECT count(*) FROM Literature"), 0);
    EXPECT_TRUE(std::filesystem::exists(path.string() + "-wal"))
        << "the sqlite3 program took the database for unused and deleted the log the engine writes to";

    ASSERT_EQ(db->Execute("INSERT INTO Literature(Title) VALUES('选择文件之后的题录')"), S_OK);
    std::string count;
    EXPECT_EQ(RunSqliteProgram(path, "SELECT count(*) FROM Literature WHERE Title='选择文件之后的题录'", &count), 0);
    EXPECT_EQ(count, "1\n") << "another program does not see what the engine saved";
}

} // namespace
