#pragma once
// The record update's tests: a library of their own with the test search
// plug-in under each id the update asks (UpdateTestPlugin.cpp), a stand-in
// main window that receives the run's end, and the plug-ins' call log.

#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/services/update/UpdateBackworkManager.h"

#include <memory>
#include <string>
#include <vector>

namespace UpdateTest {

class UpdateFixture : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What the plug-in of a site ("PubMed", "Cnki", "Wanfang", "Perioscan")
  // gives (UpdateTestPlugin.cpp).
  static void SetMode(const std::string& site, const std::string& mode);
  // A record in folder 2 with these fields; its LIID.
  std::uint32_t AddRecord(const std::string& title, const std::string& magazine = "杂志",
                          const std::string& year = "2019", const std::string& author = "作者") const;
  std::string Field(const char* column, std::uint32_t liid) const;
  // "<site>|<title>" of every search so far, in order.
  std::vector<std::string> Calls() const;
  // The task values of every search so far.
  std::vector<std::string> Values() const;
  // Waits until the log holds `count` searches.
  bool WaitForCalls(std::size_t count) const;
  // Lets the held searches go.
  void Release() const;
  // Waits until `count` holds are over.
  bool WaitForHoldsOver(std::size_t count) const;

  std::unique_ptr<CUpdateBackworkManager> MakeManager();
  // Runs the records through a new manager and takes the list it posts.
  std::unique_ptr<UpdateResultList> RunUpdate(const std::vector<std::uint32_t>& ids);
  // The list the manager posted to the main window, once.
  std::unique_ptr<UpdateResultList> WaitForResults();

  std::optional<LibraryViewsTest::FakeWindow> mainWindow;
};

// "title|first candidate's title or -" of each pair.
std::vector<std::string> Summary(const UpdateResultList& list);

}  // namespace UpdateTest
