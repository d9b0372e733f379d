#pragma once
// The literature page as the main frame lays it out (the folder tree on the
// left, the literature list above a record pane on the right) over a
// database of its own with a few hundred records, for the window tests of
// the tree and the list. The page frame (window 6) is a stand-in that
// records what the list tells it and answers as the test says.

#include "FolIO/IUserTable.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Platform/Profile.h"
#include "Platform/WindowMessages.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class wxFrame;

class wxDialog;

namespace LibraryViewsTest {

using Ids = std::vector<std::int32_t>;

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // A copy of the block WM_RECORD_CHANGED and WM_SHOW_RECORDS carry.
  std::optional<RecordChangeRequest> change;
  std::optional<ListShowRequest> show;
};

// Keeps what it gets and answers `answer`.
class FakeWindow : public Platform::MessageTarget {
 public:
  explicit FakeWindow(int number);
  ~FakeWindow() override;

  std::vector<Received> Of(UINT message) const;
  void Forget() { received.clear(); }

  std::vector<Received> received;
  LRESULT answer = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// While it lives, the engine's export dialog is answered with RAL into
// `path`.
class RalExportChoice {
 public:
  // `withFiles`: the kept files go along.
  explicit RalExportChoice(const std::string& path, bool withFiles = false);
  ~RalExportChoice();
  RalExportChoice(const RalExportChoice&) = delete;
  RalExportChoice& operator=(const RalExportChoice&) = delete;
};

class LibraryViewsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // --- the database ---------------------------------------------------------
  std::int32_t AddFolder(std::int32_t parent, const std::string& name) const;
  // Records with Chinese titles, authors, journals and years in a folder,
  // in one transaction; every `unreadEvery`-th one unread (0: all read).
  Ids AddRecords(std::int32_t folder, int count, int unreadEvery = 0) const;
  void Execute(const std::string& sql) const;

  // --- the engine's managers --------------------------------------------------
  // The import manager with the plug-ins of this program folder.
  void InstallImportManage();
  void InstallExportManage();
  // Imports the RAL file into the folder through the engine's filter.
  void ImportRal(const std::string& file, std::int32_t folder) const;

  // --- the page -------------------------------------------------------------
  // The page's windows, shown; the tree gets its first activation. Without
  // the list a stand-in registers as window 30 instead.
  void ShowPage(bool activate = true, bool withList = true);
  // Destroys the page's windows (the tree keeps its selection).
  void ClosePage();
  // Dispatches until `done` (a hang fails after 60 s).
  static bool DispatchUntil(const std::function<bool()>& done);
  // Dispatches what is queued until nothing is left (a hang fails after
  // 60 s).
  static bool Drain();
  // Waits until the list has loaded what it was last asked for.
  bool WaitForList();
  Ids ListedIds() const;
  // The window alone, as "screenshots/<name>" of the build.
  static void SaveScreenshot(wxWindow* window, const std::string& name);

  Folivex::Test::TempProgramFolder home;
  std::optional<Folivex::Test::ScopedEnv> profileDir;
  std::optional<Folivex::Test::ScopedEnv> sharedSettings;
  Platform::Profile profile{"Brambly", "Folivex 4.0"};
  CComPtr<IUserTable> db;
  wxFrame* frame = nullptr;
  CLIFolderView* tree = nullptr;
  CLIReportWnd* list = nullptr;
  std::optional<FakeWindow> pageFrame;
  std::optional<FakeWindow> fakeList;
};

using Folivex::Test::PickChooserFolder;

}  // namespace LibraryViewsTest
