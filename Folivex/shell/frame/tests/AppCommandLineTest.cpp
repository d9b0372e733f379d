// The main program's command line: a file to open or import, and the
// switches of the automation server.
#include "Folivex/shell/frame/FolivexAppCommandLine.h"

#include <gtest/gtest.h>

namespace {

using Action = FolivexCommandLine::Action;

// One row of the table: the arguments without the program's name, and the three results expected
// from them. A new field must be added to the rows below in the same position, as they are filled
// by order.
struct Case {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* label;
  std::vector<std::string> arguments;
  Action action;
  // Expected even when a switch decides the action: "a.fvd" with "/Unregister" gives kUnregister
  // and still "a.fvd".
  std::string file;
  bool importFile;
};

class AppCommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(AppCommandLineTest, Parses) {
  const Case& c = GetParam();
  const FolivexCommandLine line = ParseFolivexCommandLine(c.arguments);
  // EXPECT, not ASSERT, so a failing row reports every field that differs.
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.file, c.file);
  EXPECT_EQ(line.importFile, c.importFile);
}

// The near misses matter most: "/register.ris" starts like a switch but is a file to import, while
// a bare ".ris" has no name before the dot and is opened, not imported.
INSTANTIATE_TEST_SUITE_P(
    Lines, AppCommandLineTest,
    testing::Values(Case{"Nothing", {}, Action::kNone, "", false},
                    Case{"Database", {"/home/u/Reference.fvd"}, Action::kOpenFile, "/home/u/Reference.fvd", false},
                    Case{"RisImport", {"/tmp/a.ris"}, Action::kOpenFile, "/tmp/a.ris", true},
                    Case{"RalUpperCase", {"/tmp/x.RAL"}, Action::kOpenFile, "/tmp/x.RAL", true},
                    Case{"OnlyTheExtension", {".ris"}, Action::kOpenFile, ".ris", false},
                    Case{"Register", {"/Register"}, Action::kRegister, "", false},
                    Case{"Regserver", {"-REGSERVER"}, Action::kRegister, "", false},
                    Case{"Unregister", {"/unregserver"}, Action::kUnregister, "", false},
                    Case{"SwitchWinsOverFile", {"a.fvd", "/Unregister"}, Action::kUnregister, "a.fvd", false},
                    Case{"RootPathIsNoSwitch", {"/register.ris"}, Action::kOpenFile, "/register.ris", true},
                    Case{"OtherDashSwitchIgnored", {"--verbose", "b.fvd"}, Action::kOpenFile, "b.fvd", false},
                    Case{"FirstFileCounts", {"a.fvd", "b.ris"}, Action::kOpenFile, "a.fvd", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
