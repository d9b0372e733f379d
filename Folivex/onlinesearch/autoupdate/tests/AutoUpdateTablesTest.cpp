#include <gtest/gtest.h>

#include "Folivex/onlinesearch/autoupdate/AutoUpdateTables.h"

using namespace AutoUpdateTables;

namespace {

TEST(AutoUpdateTables, OnlyTheThreeSitesGetNodesWhateverTheLetterCase) {
  const struct {
    const char* type;
    int code;
  } cases[] = {
      {"{1B1599E9-53A9-49fa-923A-090C190123F1}", 60},
      {"{1b1599e9-53a9-49FA-923a-090c190123f1}", 60},
      {"{1913AA3D-DF03-4C40-AC26-CFC0EA7F19A4}", 61},
      {"{b875e263-b966-4ce1-aa8f-1bf17ddf898d}", 62},
      {"{B03EF665-0D32-417b-9711-BBE840CC2623}", 0},  // literature alert
      {"{C5996F0F-CE99-4902-B82B-1D30A1797FA1}", 0},  // literature alert
      {"{44FD7DC7-181A-455c-8EB1-B38612B22AD0}", 0},  // usage statistics
      {"{B875E263-B966-4ce1-AA8F-1BF17DDF898E}", 0},  // Perioscan, one letter off Wanfang
      {"", 0},
      {"{1B1599E9-53A9-49fa-923A-090C190123F1} ", 0},
  };
  for (const auto& each : cases) EXPECT_EQ(TaskCodeOfType(each.type), each.code) << each.type;
  for (int code : {60, 61, 62}) {
    EXPECT_EQ(TaskCodeOfType(PluginIdOfTaskCode(code)), code);
    EXPECT_EQ(TaskCodeOfSite(SiteOfTaskCode(code)), code);
    EXPECT_EQ(TaskCodeOfNode(BranchOfTaskCode(code)), code);
  }
  EXPECT_EQ(BranchOfTaskCode(61), 52);
  EXPECT_EQ(BranchOfTaskCode(62), 54);
  EXPECT_EQ(TaskCodeOfNode(50), 0);
  EXPECT_EQ(TaskCodeOfNode(53), 0);
  EXPECT_EQ(PluginIdOfTaskCode(52), "");
}

TEST(AutoUpdateTables, ImagesFollowRunStatesAndEvents) {
  const std::pair<int, int> runStates[] = {{1, 5}, {2, 3}, {3, 4}, {0, 5}, {4, 5}, {-1, 5}};
  for (const auto& [state, image] : runStates) EXPECT_EQ(TaskImageOfRunState(state), image) << state;
  // Event states: 1 waiting, 2 downloading, 3 finished; others keep the picture.
  const struct {
    int state, current, image;
  } events[] = {{1, 5, 3}, {2, 3, 4}, {3, 4, 5}, {4, 4, 4}, {0, 3, 3}, {-7, 5, 5}};
  for (const auto& each : events) EXPECT_EQ(TaskImageOfChangeState(each.state, each.current), each.image) << each.state;
}

TEST(AutoUpdateTables, CommandsFollowTheNodeItsPictureAndTheServer) {
  auto facts = [](int code, int mapCode, int image, bool server, int runState) {
    NodeFacts f;
    f.selected = true;
    f.code = code;
    f.mapCode = mapCode;
    f.image = image;
    f.serverPresent = server;
    f.runState = runState;
    return f;
  };
  const struct {
    int command;
    NodeFacts facts;
    bool enabled;
  } cases[] = {
      {1228, facts(50, 50, 0, true, 0), false},
      {1228, facts(52, 52, 2, false, 0), true},
      {1228, facts(61, 61, 5, false, 0), true},
      {1229, facts(52, 52, 2, true, 0), false},
      {1229, facts(61, 61, 5, false, 0), true},
      {1230, facts(62, 62, 4, false, 0), true},
      {1231, facts(50, 50, 0, true, 1), false},  // the root: 50 or less
      {1231, facts(51, 51, 2, false, 0), true},  // branches
      {1232, facts(51, 51, 2, false, 0), true},
      {1231, facts(60, 60, 5, false, 0), true},  // idle task: start, not stop
      {1232, facts(60, 60, 5, false, 0), false},
      {1231, facts(60, 60, 3, true, 2), false},  // waiting task
      {1232, facts(60, 60, 4, true, 3), true},   // running task
      {33713, facts(61, 61, 5, false, 1), false},  // no server: both off
      {33267, facts(61, 61, 5, false, 1), false},
      {33713, facts(61, 61, 5, true, 1), true},
      {33267, facts(61, 61, 5, true, 1), false},
      {33713, facts(61, 61, 4, true, 3), false},
      {33267, facts(61, 61, 3, true, 2), true},
      {33713, facts(50, 50, 0, false, 0), true},  // any other node: on
      {33267, facts(54, 54, 2, false, 0), true},
  };
  // A branch or the root without any task: nothing to run or stop.
  NodeFacts empty = facts(52, 52, 2, false, 0);
  empty.withoutTasks = true;
  for (int command : {1231, 1232, 33713, 33267})
    EXPECT_FALSE(CommandEnabled(command, empty)) << command;
  NodeFacts emptyRoot = facts(50, 50, 0, false, 0);
  emptyRoot.withoutTasks = true;
  for (int command : {33713, 33267}) EXPECT_FALSE(CommandEnabled(command, emptyRoot)) << command;
  for (const auto& each : cases)
    EXPECT_EQ(CommandEnabled(each.command, each.facts), each.enabled)
        << each.command << " on " << each.facts.code << " image " << each.facts.image;
  NodeFacts none;
  for (int command : {1228, 1229, 1230, 1231, 1232}) EXPECT_FALSE(CommandEnabled(command, none)) << command;
}

TEST(AutoUpdateTables, OnlyPlainIdListsAreFollowed) {
  for (const char* good : {"1", "12,13,14", "007,8"}) EXPECT_TRUE(IsIdList(good)) << good;
  for (const char* bad : {"", "1,2;DROP", "1,,2", ",1", "1,", " 1", "1 OR 1", "-5", "abc", "1,2\n"})
    EXPECT_FALSE(IsIdList(bad)) << bad;
  std::string many;
  for (int id = 1; id <= 100000; ++id) many += (id > 1 ? "," : "") + std::to_string(id);
  EXPECT_TRUE(IsIdList(many));
}

}  // namespace
