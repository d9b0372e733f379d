/*
 * Checks that FOLIVEX_HOME decides the program folder when set, and the running executable's own
 * folder otherwise.
 */
#include "Platform/ProgramFolder.h"

#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(ProgramFolder, FolivexHomeOverridesAndBackslashPathsJoin) {
  Folivex::Test::TempProgramFolder home;
  EXPECT_EQ(GetProgramFolder(), home.Path());
  // The leading backslash does not make the path absolute; it joins below the program folder.
  EXPECT_EQ(ProgramPath("\\DB\\Reference.fvd"), home.Path() / "DB" / "Reference.fvd");
  EXPECT_EQ(ProgramPath("Config.xml"), home.Path() / "Config.xml");
}

TEST(ProgramFolder, WithoutOverrideIsTheExecutablesFolder) {
  Folivex::Test::ScopedEnv unset("FOLIVEX_HOME", nullptr);
  EXPECT_EQ(GetProgramFolder(), GetExecutablePath().parent_path());
  EXPECT_EQ(GetExecutableBaseName(), "platform_tests");
}
