// Which window takes a ribbon command first, and who decides whether it is
// enabled: the owning window while it is registered, else the frame's and
// the application's tables, else nobody (disabled).
#include "Folivex/ui/CommandRouting.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Folivex/core/WindowNumbers.h"

namespace {

using CommandRouting::Chain;

struct TargetCase {
  const char* label;
  int command;
  int window;
};

class CommandTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(CommandTargetTest, RangeOwnerTakesTheCommandFirst) {
  EXPECT_EQ(CommandRouting::TargetWindow(GetParam().command), GetParam().window);
}

INSTANTIATE_TEST_SUITE_P(Ranges, CommandTargetTest,
                         testing::Values(TargetCase{"ListFirst", 5000, WindowNumbers::LIReportWnd},
                                         TargetCase{"ListLast", 5099, WindowNumbers::LIReportWnd},
                                         TargetCase{"Editor", 5150, WindowNumbers::EditHtmView},
                                         TargetCase{"Tree", 5250, WindowNumbers::LIFolderView},
                                         TargetCase{"Statistics", 5303, WindowNumbers::AnalyzeView},
                                         TargetCase{"AppealFirst", 11200, WindowNumbers::AppealListView},
                                         TargetCase{"AppealLast", 11206, WindowNumbers::AppealListView},
                                         TargetCase{"PastAppeal", 11207, 0},
                                         TargetCase{"BelowList", 4999, 0},
                                         TargetCase{"PastStatistics", 5400, 0},
                                         TargetCase{"FrameOwn", 1302, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// A chain over fake windows that notes who was asked.
class ChainFixture : public testing::Test {
 protected:
  Chain MakeChain() {
    Chain chain;
    chain.activeView = [this] { return activeView_; };
    chain.isRegistered = [this](int window) { return registered_.contains(window); };
    chain.askWindow = [this](int window, int command) {
      asked_.push_back("window " + std::to_string(window));
      return answers_.contains(command) ? answers_[command] : LRESULT{0};
    };
    chain.sendCommand = [this](int window, int command) {
      asked_.push_back("window " + std::to_string(window));
      return handledByWindow_.contains(command);
    };
    chain.frameState = [this](int command) -> std::optional<bool> {
      asked_.push_back("frame");
      if (frameCommands_.contains(command)) return true;
      return std::nullopt;
    };
    chain.frameExecute = [this](int command) {
      asked_.push_back("frame");
      return frameCommands_.contains(command);
    };
    chain.applicationState = [this](int command) -> std::optional<bool> {
      asked_.push_back("application");
      if (appCommands_.contains(command)) return true;
      return std::nullopt;
    };
    chain.applicationExecute = [this](int command) {
      asked_.push_back("application");
      return appCommands_.contains(command);
    };
    return chain;
  }

  int activeView_ = 0;
  std::set<int> registered_;
  std::map<int, LRESULT> answers_;
  std::set<int> handledByWindow_;
  std::set<int> frameCommands_{1302};
  std::set<int> appCommands_{57664};
  std::vector<std::string> asked_;
};

TEST_F(ChainFixture, RoutedCommandsStayDisabledUntilTheirWindowRegisters) {
  EXPECT_FALSE(CommandRouting::IsEnabled(5000, MakeChain()));
  EXPECT_EQ(asked_, (std::vector<std::string>{"frame", "application"}));

  registered_.insert(WindowNumbers::LIReportWnd);
  asked_.clear();
  EXPECT_FALSE(CommandRouting::IsEnabled(5000, MakeChain())) << "the owner does not take it";
  EXPECT_EQ(asked_, (std::vector<std::string>{"window 30", "frame", "application"}));

  answers_[5000] = kCommandEnabled;
  asked_.clear();
  EXPECT_TRUE(CommandRouting::IsEnabled(5000, MakeChain()));
  EXPECT_EQ(asked_, (std::vector<std::string>{"window 30"}));

  answers_[5011] = kCommandDisabled;
  EXPECT_FALSE(CommandRouting::IsEnabled(5011, MakeChain())) << "the owner disables by its selection";
  answers_[5011] = kCommandEnabled;
  EXPECT_TRUE(CommandRouting::IsEnabled(5011, MakeChain()));
}

TEST_F(ChainFixture, CommandsOutsideTheRangesGoToTheFrameThenTheApplication) {
  registered_ = {WindowNumbers::LIReportWnd, WindowNumbers::EditHtmView, WindowNumbers::LIFolderView,
                 WindowNumbers::AnalyzeView, WindowNumbers::AppealListView};
  EXPECT_TRUE(CommandRouting::IsEnabled(1302, MakeChain()));
  EXPECT_EQ(asked_, (std::vector<std::string>{"frame"}));

  asked_.clear();
  EXPECT_TRUE(CommandRouting::IsEnabled(57664, MakeChain()));
  EXPECT_EQ(asked_, (std::vector<std::string>{"frame", "application"}));

  asked_.clear();
  EXPECT_FALSE(CommandRouting::IsEnabled(11207, MakeChain())) << "nobody has it";
  EXPECT_EQ(asked_, (std::vector<std::string>{"frame", "application"}));
}

TEST_F(ChainFixture, ExecuteFallsThroughWhenTheOwnerDoesNotCarryItOut) {
  registered_.insert(WindowNumbers::EditHtmView);
  handledByWindow_.insert(5100);
  EXPECT_TRUE(CommandRouting::Execute(5100, MakeChain()));
  EXPECT_EQ(asked_, (std::vector<std::string>{"window 4"}));

  asked_.clear();
  EXPECT_FALSE(CommandRouting::Execute(5150, MakeChain()));
  EXPECT_EQ(asked_, (std::vector<std::string>{"window 4", "frame", "application"}));

  asked_.clear();
  EXPECT_FALSE(CommandRouting::Execute(5250, MakeChain())) << "an unregistered tree is not asked";
  EXPECT_EQ(asked_, (std::vector<std::string>{"frame", "application"}));
}

// The active view is offered every command first, for enabling as for
// carrying out; the range owner comes next unless it is the same window.
struct OrderCase {
  const char* label;
  int activeView;
  std::set<int> registered;
  int command;
  std::map<int, LRESULT> windowAnswers;  // window -> its answer to the enabling question
  std::set<int> windowsCarryingOut;
  bool enabled;
  std::vector<std::string> askedForEnabling;
  bool executed;
  std::vector<std::string> askedForExecution;
};

class RoutingOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(RoutingOrderTest, ActiveViewFirstThenRangeOwnerThenFrameAndApplication) {
  const OrderCase& c = GetParam();
  std::vector<std::string> asked;
  Chain chain;
  chain.activeView = [&] { return c.activeView; };
  chain.isRegistered = [&](int window) { return c.registered.contains(window); };
  chain.askWindow = [&](int window, int) {
    asked.push_back("window " + std::to_string(window));
    return c.windowAnswers.contains(window) ? c.windowAnswers.at(window) : LRESULT{0};
  };
  chain.sendCommand = [&](int window, int) {
    asked.push_back("window " + std::to_string(window));
    return c.windowsCarryingOut.contains(window);
  };
  chain.frameState = [&](int command) -> std::optional<bool> {
    asked.push_back("frame");
    return command == 1302 ? std::optional<bool>(true) : std::nullopt;
  };
  chain.frameExecute = [&](int command) {
    asked.push_back("frame");
    return command == 1302;
  };
  chain.applicationState = [&](int) -> std::optional<bool> {
    asked.push_back("application");
    return std::nullopt;
  };
  chain.applicationExecute = [&](int) {
    asked.push_back("application");
    return false;
  };

  EXPECT_EQ(CommandRouting::IsEnabled(c.command, chain), c.enabled);
  EXPECT_EQ(asked, c.askedForEnabling);
  asked.clear();
  EXPECT_EQ(CommandRouting::Execute(c.command, chain), c.executed);
  EXPECT_EQ(asked, c.askedForExecution);
}

constexpr int kList = WindowNumbers::LIReportWnd;
constexpr int kTree = WindowNumbers::LIFolderView;

INSTANTIATE_TEST_SUITE_P(
    Order, RoutingOrderTest,
    testing::Values(
        // Copy (3042) has no range owner: only the active view carries it.
        OrderCase{"CopyToTheFocusedList", kList, {kList, kTree}, 3042, {{kList, kCommandEnabled}}, {kList},
                  true, {"window 30"}, true, {"window 30"}},
        OrderCase{"CopyToTheFocusedTree", kTree, {kList, kTree}, 3042, {{kTree, kCommandEnabled}}, {kTree},
                  true, {"window 17"}, true, {"window 17"}},
        OrderCase{"ActiveViewDisablesCopy", kList, {kList}, 3042, {{kList, kCommandDisabled}}, {},
                  false, {"window 30"}, false, {"window 30", "frame", "application"}},
        OrderCase{"NoActiveViewYet", 0, {kList, kTree}, 3046, {{kList, kCommandEnabled}}, {kList},
                  false, {"frame", "application"}, false, {"frame", "application"}},
        OrderCase{"ActiveViewGone", kTree, {kList}, 11017, {{kTree, kCommandEnabled}}, {kTree},
                  false, {"frame", "application"}, false, {"frame", "application"}},
        // A list command while the tree has the focus: the tree does not take
        // it, the list does.
        OrderCase{"TreeLeavesListCommandToTheList", kTree, {kList, kTree}, 5001, {{kList, kCommandEnabled}},
                  {kList}, true, {"window 17", "window 30"}, true, {"window 17", "window 30"}},
        // The active view decides even against the range owner.
        OrderCase{"ActiveViewBeforeRangeOwner", kTree, {kList, kTree}, 5005,
                  {{kTree, kCommandDisabled}, {kList, kCommandEnabled}}, {kTree}, false, {"window 17"}, true,
                  {"window 17"}},
        // The owner is the active view: asked once.
        OrderCase{"OwnerIsTheActiveView", kList, {kList}, 5000, {}, {}, false,
                  {"window 30", "frame", "application"}, false, {"window 30", "frame", "application"}},
        OrderCase{"FrameCommandPassesTheActiveView", kList, {kList}, 1302, {}, {}, true, {"window 30", "frame"},
                  true, {"window 30", "frame"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommandRoutingChain, TheLastFocusedViewIsTheActiveOne) {
  const int before = CommandRouting::ActiveView();
  CommandRouting::NoteActiveView(kTree);
  CommandRouting::NoteActiveView(kList);
  EXPECT_EQ(CommandRouting::ActiveView(), kList);
  EXPECT_EQ(CommandRouting::RegisteredWindowChain().activeView(), kList);
  CommandRouting::NoteActiveView(before);
}

TEST(CommandRoutingChain, AnEmptyChainEnablesNothing) {
  EXPECT_FALSE(CommandRouting::IsEnabled(5000, Chain{}));
  EXPECT_FALSE(CommandRouting::Execute(1302, Chain{}));
}

}  // namespace
