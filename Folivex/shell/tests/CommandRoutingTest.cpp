// Which window takes a ribbon command first, and who decides whether it is
// enabled: the owning window while it is registered, else the frame's and
// the application's tables, else nobody (disabled).
#include "Folivex/shell/CommandRouting.h"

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

TEST(CommandRoutingChain, AnEmptyChainEnablesNothing) {
  EXPECT_FALSE(CommandRouting::IsEnabled(5000, Chain{}));
  EXPECT_FALSE(CommandRouting::Execute(1302, Chain{}));
}

}  // namespace
