#pragma once
// Catches what the toolkit logs while it lives. A warning or an error the
// toolkit logs comes up as a box of its own in the program; in a test
// nobody answers that box, and the program waits at its exit to its time
// limit. The catcher keeps the texts instead, so the test can fail on them
// and ends.
//
//   Folivex::Test::ToolkitLogCatcher log;
//   ... the road under test ...
//   EXPECT_TRUE(log.Shown().empty()) << log.Shown().front();

#include <string>
#include <vector>

#include <wx/log.h>

namespace Folivex::Test {

class ToolkitLogCatcher : public wxLog {
 public:
  ToolkitLogCatcher() : previous_(wxLog::SetActiveTarget(this)) {}
  ~ToolkitLogCatcher() override { wxLog::SetActiveTarget(previous_); }
  ToolkitLogCatcher(const ToolkitLogCatcher&) = delete;
  ToolkitLogCatcher& operator=(const ToolkitLogCatcher&) = delete;

  // The texts the program would have put up in a box.
  std::vector<std::string> Shown() {
    wxLog::FlushActive();  // messages of other threads wait for this
    return shown_;
  }

 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    if (level <= wxLOG_Message) shown_.push_back(text.utf8_string());
  }

 private:
  wxLog* previous_;
  std::vector<std::string> shown_;
};

}  // namespace Folivex::Test
