#pragma once
// The literature page as the record pane's window tests open it: the folder
// tree beside the literature panel, whose list drives the page frame
// (window 6) with the record editor and the format preview, the detail tabs
// and the attachments, over the library fixture's database, with the
// program's pages served through their scheme.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "tests/support/FindDescendant.h"

class CLiteratureDlg;
class CLowRightTabsView;
class CLIFrameWnd;

namespace RecordPaneTest {

using LibraryViewsTest::Ids;

using Folivex::Test::FindDescendant;

// Answers every modal box that opens meanwhile with `answer` and keeps their
// texts and captions.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int answer);
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  std::vector<std::string> texts;
  std::vector<std::string> captions;
  // The labels of the last box's buttons.
  std::vector<std::string> buttons;

 private:
  wxTimer timer_;
};

class RecordPaneFixture : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // What the editor's page and the preview read: the style sheets' folder,
  // the output formats and the engine's citation and export managers.
  void InstallPages();
  // From now on, failures the program reports are written down (Reported)
  // instead of shown in a box.
  void RecordReports();
  static std::vector<std::string>& Reported();
  // The page's windows, shown, and the tree's first activation.
  void OpenPage();
  // The folder selected in the tree, as a click does, and its records listed.
  void ShowFolder(std::int32_t folder, int count);
  // The record made current in the list, as a click on its row does.
  void MakeCurrent(std::int32_t liid);
  std::string Scalar(const std::string& sql) const;

  CLiteratureDlg* panel = nullptr;
  CLowRightTabsView* tabs = nullptr;
  CLIFrameWnd* pageFrameWnd = nullptr;
};

}  // namespace RecordPaneTest
