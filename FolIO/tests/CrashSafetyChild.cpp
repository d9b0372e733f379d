// The process that the crash-safety test kills: it writes records into a
// database without end and reports its progress on standard output, one
// byte per step, so the test can kill it in the middle of a change.
//
//   folio_crash_child <database> transaction   one transaction that never
//                                              commits; a byte per 1000 rows
//   folio_crash_child <database> batches       texts of 500 inserts, each
//                                              its own transaction; a byte
//                                              after each text
//   folio_crash_child <database> save-after    opens worker connections as
//                                              the record list does, a byte;
//                                              waits for a byte on standard
//                                              input, saves one record, a
//                                              byte; then waits to be killed
//   folio_crash_child <database> save-after-outside-close
//                                              the same, but first opens and
//                                              closes the database, its
//                                              "-wal" and "-shm" outside the
//                                              engine, as a file dialog that
//                                              sniffs their content does

#include "FolIO/SqlDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

const std::string kAbstract(1500, 'a');

void Report()
{
    const char step = '.';
    if (write(STDOUT_FILENO, &step, 1) != 1)
        _exit(3);
}

int WriteOneEndlessTransaction(ISqlDatabase* db)
{
    if (FAILED(db->BeginTrans()))
        return 1;
    for (long row = 1;; ++row) {
        if (FAILED(db->Execute("INSERT INTO Literature(Title,Abstract) VALUES(?,?)",
                               {Variant("未提交的题录 " + std::to_string(row)), Variant(kAbstract)})))
            return 1;
        if (row % 1000 == 0)
            Report();
    }
}

int WriteBatches(ISqlDatabase* db)
{
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "INSERT INTO Literature(Title,Abstract) VALUES('批量题录','" + kAbstract + "');";
    while (true) {
        if (FAILED(db->Execute(text)))
            return 1;
        Report();
    }
}

bool OpenAndClose(const std::string& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    char head[16];
    const bool read = fd >= 0 && ::read(fd, head, sizeof head) >= 0;
    close(fd);
    return read;
}

int SaveAfterAnotherReader(SqlDatabase* db, const std::string& path, bool outsideClose)
{
    // The record list reads through two worker connections at a time.
    for (int i = 0; i < 2; ++i) {
        CComPtr<ISqlDatabase> worker;
        if (FAILED(db->OpenWorkerConnection(&worker)) || FAILED(worker->Execute("SELECT count(*) FROM Literature")))
            return 1;
    }
    if (outsideClose && !(OpenAndClose(path) && OpenAndClose(path + "-wal") && OpenAndClose(path + "-shm")))
        return 1;
    Report();
    char go;
    if (read(STDIN_FILENO, &go, 1) != 1)
        return 1;
    if (FAILED(db->Execute("INSERT INTO Literature(Title) VALUES('保存后的题录')")))
        return 1;
    Report();
    for (;;)
        pause();
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    if (argc != 3)
        return 2;
    CComPtr<SqlDatabase> db = MakeComObject<SqlDatabase>();
    // As the program opens its library: the log beside the file, then its
    // first read.
    if (FAILED(db->Open(argv[1], "")) || FAILED(db->UseWriteAheadLog()) ||
        FAILED(db->Execute("SELECT count(*) FROM Literature")))
        return 1;
    if (std::strcmp(argv[2], "transaction") == 0)
        return WriteOneEndlessTransaction(db);
    if (std::strcmp(argv[2], "batches") == 0)
        return WriteBatches(db);
    if (std::strcmp(argv[2], "save-after") == 0)
        return SaveAfterAnotherReader(db, argv[1], false);
    if (std::strcmp(argv[2], "save-after-outside-close") == 0)
        return SaveAfterAnotherReader(db, argv[1], true);
    return 2;
}
