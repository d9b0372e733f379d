#include "Folivex/shell/database/tests/OpenDatabaseFixtures.h"

#include "FolIO/DatabaseFile.h"
#include "Platform/Profile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/init.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace OpenDatabaseTest {

namespace fs = std::filesystem;

namespace {

using Folivex::Test::ReadBytes;

// Owns one connection. Used as a temporary, it closes at the end of the full statement, after the
// result has been copied out.
class Sqlite {
public:
    explicit Sqlite(const fs::path& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.string());
    }
    ~Sqlite() { sqlite3_close(db_); }

    void Exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is copied before it is freed, because the exception still needs the
            // text.
            const std::string text = message ? message : "the statement failed";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }

    std::vector<std::vector<std::string>> Rows(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite may reuse this memory at the next step, so the text is copied into the
                // row. NULL becomes "<null>", which keeps it apart from an empty string.
                const auto* text = sqlite3_column_text(statement, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

void MakeVersion4Database(const fs::path& path)
{
    FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path.string());
}

void MakeVersion3Database(const fs::path& path)
{
    // The whole script goes through one call, since sqlite3_exec runs all the statements in a
    // string.
    Sqlite(path).Exec(ReadBytes(Folivex::Test::SourceFolder() / "data" / "schema" / "UserTab-v3.sql"));
}

void ExecSql(const fs::path& path, const std::string& sql)
{
    Sqlite(path).Exec(sql);
}

std::optional<std::string> QueryText(const fs::path& path, const std::string& sql)
{
    const auto rows = Sqlite(path).Rows(sql);
    // A row whose first column is NULL gives "<null>", not nullopt.
    if (rows.empty() || rows.front().empty())
        return std::nullopt;
    return rows.front().front();
}

std::string DumpSchemaAndNamedValues(const fs::path& path)
{
    Sqlite db(path);
    std::string dump;
    // The records themselves enter the dump as a count alone, so an edited title does not show in
    // it.
    for (const char* sql : {"SELECT type,name,sql FROM sqlite_master ORDER BY type,name",
                            "SELECT SID,Content1,Content2,Content3 FROM Sysinfo ORDER BY SID",
                            "SELECT COUNT(*) FROM Literature"}) {
        for (const auto& row : db.Rows(sql)) {
            for (const auto& column : row)
                dump += column + "|";
            dump += "\n";
        }
    }
    return dump;
}

// A database whose first page (and so its schema) reads well while the root
// page of the literature table holds garbage: SQLite opens it, and only
// reading the records or its quick check finds the damage.
void MakeDamagedDatabase(const fs::path& path)
{
    MakeVersion4Database(path);
    std::string values;
    // The titles come to over 80 KB, more than SQLite's largest page of 64 KB, so the table must
    // spread beyond its root page.
    for (int i = 0; i < 400; ++i)
        values += std::string(values.empty() ? "" : ",") + "('记录" + std::to_string(i) + std::string(200, 'x') + "')";
    ExecSql(path, "INSERT INTO Literature(Title) VALUES " + values);
    const long root = std::stol(QueryText(path, "SELECT rootpage FROM sqlite_master WHERE name='Literature'").value());
    const long pageSize = std::stol(QueryText(path, "PRAGMA page_size").value());
    // Page 1 holds the file header and the schema table; overwriting it would stop the schema from
    // being read.
    if (root <= 1)
        throw std::runtime_error("the literature table has no root page of its own");
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1: root page 5 with 4096-byte pages starts at byte 16384.
    file.seekp((root - 1) * pageSize);
    // Exactly one page long, so the neighbouring pages and the file size stay as they were. 0xA5
    // is no valid b-tree page type.
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

void SetVersion(const fs::path& path, const std::optional<std::string>& version)
{
    Sqlite db(path);
    // Deleting first leaves a single row whatever was there. An empty version still gets a row,
    // unlike nullopt.
    db.Exec("DELETE FROM Sysinfo WHERE SID='Version'");
    if (version)
        db.Exec("INSERT INTO Sysinfo(SID,Content1) VALUES('Version','" + *version + "')");
}

bool FakePrompts::AskPassword(const std::function<PasswordTry(const std::string&)>& tryPassword)
{
    ++passwordDialogs;
    int wrong = 0;
    for (const std::string& typed : passwords) {
        const PasswordTry result = tryPassword(typed);
        tries.push_back(result);
        if (result == PasswordTry::kRight)
            return true;
        // A failed try ends the dialog at once without counting as wrong. With four wrong
        // passwords listed, the fourth is never tried.
        if (result == PasswordTry::kFailed || ++wrong == 3)
            return false;
    }
    return false;
}

bool FakePrompts::ConfirmUpgrade(const std::string& path)
{
    upgradeQuestions.push_back(path);
    return upgradeAnswer;
}

void FakePrompts::ShowWarning(const std::string& text, const std::string& caption)
{
    warnings.emplace_back(text, caption);
}

FakeWindow::FakeWindow(int number, UINT message, LRESULT answer) : number_(number), message_(message), answer_(answer)
{
    RegisterWindow(number_, GetSafeHwnd());
}

FakeWindow::~FakeWindow()
{
    // Puts a null handle under the number, so that it no longer leads to this window once it is
    // gone.
    RegisterWindow(number_, HWND());
}

LRESULT FakeWindow::WindowProc(UINT message, WPARAM, LPARAM)
{
    if (message != message_)
        return 0;
    ++asked;
    return answer_;
}

// The manager is given a pointer to this object and must outlive it: the destructor uses the kept
// nodes to remove both listeners.
ListenerCounter::ListenerCounter(CSysManager& manager)
    : manager_(manager),
      openedNode_(manager.AddListener(kDatabaseOpened, this, &ListenerCounter::OnOpened)),
      closingNode_(manager.AddListener(kDatabaseClosing, this, &ListenerCounter::OnClosing))
{
}

ListenerCounter::~ListenerCounter()
{
    manager_.RemoveListener(kDatabaseOpened, openedNode_);
    manager_.RemoveListener(kDatabaseClosing, closingNode_);
}

// The header declares the folder before the two variables, so its path exists when they are set,
// and they are destroyed before it.
OpenDatabaseEnvironment::OpenDatabaseEnvironment()
    : profile_("FOLIVEX_PROFILE_DIR", (folder_.Path() / "profile").c_str()),
      settings_("FOLIVEX_SHARED_SETTINGS", (folder_.Path() / "SharedSettings.json").c_str())
{
    // Window messages are delivered through wxWidgets' event machinery; a
    // test with windows has it running already.
    if (!wxTheApp) {
        if (!wxInitialize())
            throw std::runtime_error("wxWidgets cannot start");
        // Remembers who started wxWidgets, so an environment that found it running leaves it
        // running.
        ownsWx_ = true;
    }
    folder_.CopyFromBuild("NewUserTab.fvt");
}

OpenDatabaseEnvironment::~OpenDatabaseEnvironment()
{
    if (ownsWx_)
        wxUninitialize();
}

std::string OpenDatabaseEnvironment::HistoryEntry(const std::string& tid) const
{
    return Platform::Profile("Brambly", "Folivex 4.0").GetProfileString("HistoryDB", tid);
}

} // namespace OpenDatabaseTest
