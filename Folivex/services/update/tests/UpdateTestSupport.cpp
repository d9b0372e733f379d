/*
 * Gives each test a library whose Plugins folder holds the four search plug-ins, and drives record
 * updates against them. Environment variables tell the plug-ins what to return and where to write,
 * while files in the home folder carry signals both ways: the call log, the release file and the
 * log of finished holds. A test sets modes, adds records, starts a manager and dispatches events
 * until a log or the posted message shows the progress it waits for. The result list arrives as a
 * raw pointer inside that message and is owned from then on by the caller.
 */
#include "Folivex/services/update/tests/UpdateTestSupport.h"

#include "FolIO/ISqlDatabase.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "SRC/BackgroundTasks.h"
#include "SRC/VariantToString.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace UpdateTest {
namespace {

constexpr const char* kSites[] = {"PubMed", "Cnki", "Wanfang", "Perioscan"};

std::vector<std::string> LogLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

void UpdateFixture::SetUp() {
  LibraryViewsFixture::SetUp();
  std::filesystem::create_directories(home.Path() / "Plugins");
  for (const char* site : kSites) {
    const std::string name = std::string("UpdateTest") + site + ".ipm";
    // copy_file throws when the source is missing or the target exists, so every test needs a
    // fresh home folder.
    std::filesystem::copy_file(std::filesystem::path(UPDATE_TEST_PLUGIN_DIR) / name, home.Path() / "Plugins" / name);
    SetMode(site, "none");
  }
  setenv("UPDATE_TEST_LOG", (home.Path() / "calls.log").c_str(), 1);
  setenv("UPDATE_TEST_RELEASE", (home.Path() / "release").c_str(), 1);
  setenv("UPDATE_TEST_HELD", (home.Path() / "held.log").c_str(), 1);
  InstallImportManage();
  // The links go before the records they point to. Emptying both tables leaves a test with only
  // the records it adds itself.
  Execute("DELETE FROM FolderNexus");
  Execute("DELETE FROM Literature");
  mainWindow.emplace(WindowNumbers::MainFrame);
}

void UpdateFixture::TearDown() {
  // Comes first, while the home folder still exists, so that a search still on hold can end
  // instead of polling until its deadline.
  Release();
  for (const char* site : kSites) unsetenv((std::string("UPDATE_TEST_") + site).c_str());
  unsetenv("UPDATE_TEST_LOG");
  unsetenv("UPDATE_TEST_RELEASE");
  unsetenv("UPDATE_TEST_HELD");
  mainWindow.reset();
  LibraryViewsFixture::TearDown();
}

void UpdateFixture::SetMode(const std::string& site, const std::string& mode) {
  // The plug-in reads its mode at each search, so a change counts from the next search on.
  setenv(("UPDATE_TEST_" + site).c_str(), mode.c_str(), 1);
}

std::uint32_t UpdateFixture::AddRecord(const std::string& title, const std::string& magazine, const std::string& year,
                                       const std::string& author) const {
  CComPtr<IUnknown> connection;
  EXPECT_EQ(db->GetConnection(&connection), S_OK);
  const SqlConnection sql(connection.Get());
  sql.Execute("INSERT INTO Literature(Type,Title,Magazine,PubYear,Author) VALUES(?,?,?,?,?)",
              {Variant("{041D4F77-279E-4405-0002-4388361B9CFF}"), Variant(title), Variant(magazine), Variant(year),
               Variant(author)});
  // Read before the next INSERT on this connection, which would replace the value.
  const auto liid = static_cast<std::int32_t>(sql.LastInsertId());
  sql.Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(2,?)", {Variant(liid)});
  return static_cast<std::uint32_t>(liid);
}

std::string UpdateFixture::Field(const char* column, std::uint32_t liid) const {
  CComPtr<IUnknown> connection;
  EXPECT_EQ(db->GetConnection(&connection), S_OK);
  // A column name cannot be bound as a parameter, so it is joined into the statement; pass literal
  // names. IFNULL makes NULL and an empty text look the same to the caller.
  return SqlConnection(connection.Get())
      .Scalar(std::string("SELECT IFNULL(") + column + ",'') FROM Literature WHERE LIID=?",
              {Variant(static_cast<std::int32_t>(liid))});
}

std::vector<std::string> UpdateFixture::Calls() const {
  std::vector<std::string> calls;
  // Cuts at the last bar: "Cnki|T|a=1:2;" becomes "Cnki|T" here, and Values() takes "a=1:2;". A
  // bar inside the title does no harm.
  for (const std::string& line : LogLines(home.Path() / "calls.log")) calls.push_back(line.substr(0, line.rfind('|')));
  return calls;
}

std::vector<std::string> UpdateFixture::Values() const {
  std::vector<std::string> values;
  for (const std::string& line : LogLines(home.Path() / "calls.log")) values.push_back(line.substr(line.rfind('|') + 1));
  return values;
}

bool UpdateFixture::WaitForCalls(std::size_t count) const {
  return DispatchUntil([&] { return Calls().size() >= count; });
}

// Only the file's existence matters to the plug-in. It stays for the rest of the test, so later
// holds end at once.
void UpdateFixture::Release() const { std::ofstream(home.Path() / "release") << "go"; }

bool UpdateFixture::WaitForHoldsOver(std::size_t count) const {
  return DispatchUntil([&] { return LogLines(home.Path() / "held.log").size() >= count; });
}

std::unique_ptr<CUpdateBackworkManager> UpdateFixture::MakeManager() {
  return std::make_unique<CUpdateBackworkManager>(mainWindow->GetSafeHwnd(), nullptr);
}

std::unique_ptr<UpdateResultList> UpdateFixture::WaitForResults() {
  if (!DispatchUntil([&] { return !mainWindow->Of(WM_TASK_FINISHED).empty(); })) return nullptr;
  const auto finished = mainWindow->Of(WM_TASK_FINISHED);
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished.front().wParam, static_cast<WPARAM>(kTaskRecordUpdate));
  // Forgotten so that a further wait sees only a new message; `finished` is a copy and stays
  // valid.
  mainWindow->Forget();
  return std::unique_ptr<UpdateResultList>(reinterpret_cast<UpdateResultList*>(finished.front().lParam));
}

std::unique_ptr<UpdateResultList> UpdateFixture::RunUpdate(const std::vector<std::uint32_t>& ids) {
  // The manager lives until WaitForResults has returned, so it is there for the whole run.
  const auto manager = MakeManager();
  manager->AddItems(ids);
  return WaitForResults();
}

std::vector<std::string> Summary(const UpdateResultList& list) {
  std::vector<std::string> rows;
  for (const auto& [id, item] : list.Pairs()) {
    // The dash stays when a pair has no record set or an empty one: "A|-", against "A|PubMed:A"
    // for a found candidate.
    std::string first = "-";
    if (IIORecordset* found = item->Results()) {
      std::int32_t count = 0;
      found->get_Count(&count);
      if (count > 0) {
        CComPtr<IUnknown> element;
        found->get_Item(0, &element);
        Variant title;
        if (const CComQIPtr<IIORecord> record(element.Get()); record) record->GetField("Title", &title);
        first = VariantToString(title);
      }
    }
    rows.push_back(item->Title() + "|" + first);
  }
  return rows;
}

}  // namespace UpdateTest
