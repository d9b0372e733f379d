// The word-processor channel against a stand-in add-in: the shared memory
// with its three words and an object on a private session bus.
#include "SRC/WordAddinChannel.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/DBusConnection.h"
#include "Platform/Process.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WordAddinStandIn.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace WordAddinChannel;

using StandInAddin = Folivex::Test::WordAddinStandIn;

// Each test gets a fresh fixture, so words or calls left by one test cannot reach the next.
class WordAddinChannelTest : public ::testing::Test {
 protected:
  Folivex::Test::PrivateBus bus_;
  // The shared memory lives in a runtime folder of the test's own.
  Folivex::Test::TempProgramFolder runtime_;
  // Must stay declared after runtime_, because members are initialised in declaration order and
  // this one reads the folder's path.
  Folivex::Test::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().c_str()};
};

// kNoChannel is kept apart from kFailed: here no words are published at all, while kFailed means
// they are there but no call succeeded.
TEST_F(WordAddinChannelTest, WithoutTheAddinThereIsNoChannel) {
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(Call(kFormatsChanged, Variant(std::int32_t{0}), true), CallResult::kNoChannel);
}

TEST_F(WordAddinChannelTest, TriesAsTheWordsSay) {
  const std::int32_t self = static_cast<std::int32_t>(getpid());
  struct Case {
    const char* label;
    std::int32_t validity;
    std::int32_t count;
    std::int32_t handle;
    std::int32_t answer;
    bool retry;
    CallResult result;
    std::size_t calls;
  };
  // The count limits the tries: with 3 and an add-in answering E_FAIL, a retrying call arrives
  // three times, one without retry once. A validity or count of 0 stops the call before anything
  // is sent.
  const Case cases[] = {
      {"valid, one call", 1, 3, self, 0, true, CallResult::kDone, 1},
      {"validity 0: present, nothing sent", 0, 3, self, 0, true, CallResult::kFailed, 0},
      {"count 0", 1, 0, self, 0, true, CallResult::kFailed, 0},
      {"failing call tried count times", 1, 3, self, E_FAIL, true, CallResult::kFailed, 3},
      {"failing call without retry", 1, 3, self, E_FAIL, false, CallResult::kFailed, 1},
      {"a handle no connection of ours serves", 1, 3, 1, 0, true, CallResult::kFailed, 0},
  };
  for (const Case& c : cases) {
    StandInAddin addin(c.answer);
    addin.Publish(c.validity, c.count, c.handle);
    // Holds for the unusable words too: the channel is open once the words exist, whatever they
    // say.
    EXPECT_TRUE(IsOpen()) << c.label;
    EXPECT_EQ(Call(kTypesChanged, Variant(std::int32_t{0}), c.retry), c.result) << c.label;
    EXPECT_EQ(addin.Calls().size(), c.calls) << c.label;
  }
}

TEST_F(WordAddinChannelTest, ValuesKeepTheirType) {
  StandInAddin addin;
  addin.Publish(1, 1, static_cast<std::int32_t>(getpid()));
  EXPECT_EQ(Call(kRecordSaved, Variant(std::uint32_t{42}), false), CallResult::kDone);
  EXPECT_EQ(Call(kInsertCitations, Variant(std::int32_t{0}), false), CallResult::kDone);
  const auto calls = addin.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, kRecordSaved);
  // These are D-Bus type codes: "u" is an unsigned and "i" a signed 32-bit integer, so the sign of
  // the variant's type has to survive the trip.
  EXPECT_EQ(calls[0].type, "u");
  EXPECT_EQ(calls[1].type, "i");
}

// The add-in as another process: WordAddinPeer publishes the words and
// logs the calls it gets.
class PeerProcess {
 public:
  // Returns once the peer has logged "ready" or the polling gives up. The outcome of the poll is
  // not reported here, so the test checks the log for "ready" itself before it sends.
  PeerProcess(const std::filesystem::path& log, std::int32_t validity, std::int32_t count, std::int32_t answer)
      : log_(log) {
    EXPECT_TRUE(process_.Start(WORD_ADDIN_PEER, {std::to_string(validity), std::to_string(count),
                                                 std::to_string(answer), log.string()}))
        << process_.Error();
    Folivex::Test::PollUntil([&] { return Log().find("ready") != std::string::npos; });
  }
  ~PeerProcess() {
    ::kill(process_.Id(), SIGTERM);
    // Waiting for the exit keeps the next case from starting while this peer is still around, and
    // lets the last check of the test find the channel gone.
    process_.Wait(std::chrono::seconds(10));
  }
  // Reads the whole file afresh each time, since the peer keeps appending. A file that doesn't
  // exist yet gives an empty string.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The calls after "ready".
  std::string Calls() const {
    const std::string log = Log();
    const std::size_t ready = log.find("ready\n");
    // Skips the six characters of "ready\n". Without that line the whole log is returned, so a
    // failed comparison shows what the peer did write.
    return ready == std::string::npos ? log : log.substr(ready + 6);
  }

 private:
  std::filesystem::path log_;
  Platform::CProcess process_;
};

TEST_F(WordAddinChannelTest, EachCodeHasItsTriesAgainstAnotherProcess) {
  struct Case {
    const char* label;
    std::int32_t validity;
    std::int32_t answer;
    std::int32_t code;
    Variant value;
    CallResult result;
    const char* calls;
  };
  // A logged call reads code, type, value: "5 u 4711" is code 5 with the unsigned value 4711. The
  // peer's count is 3, hence three equal lines where a failing code is retried.
  const Case cases[] = {
      {"validity 0: present, nothing sent", 0, 0, kTypesChanged, Variant(std::int32_t{0}), CallResult::kFailed, ""},
      {"formats changed, failing: count tries", 1, E_FAIL, kFormatsChanged, Variant(std::int32_t{0}),
       CallResult::kFailed, "4 i 0\n4 i 0\n4 i 0\n"},
      {"types changed, failing: count tries", 1, E_FAIL, kTypesChanged, Variant(std::int32_t{0}), CallResult::kFailed,
       "7 i 0\n7 i 0\n7 i 0\n"},
      {"record saved, failing: once", 1, E_FAIL, kRecordSaved, Variant(std::uint32_t{4711}), CallResult::kFailed,
       "5 u 4711\n"},
      {"record saved arrives with the record's id", 1, 0, kRecordSaved, Variant(std::uint32_t{4711}),
       CallResult::kDone, "5 u 4711\n"},
      {"insert citations, failing: once", 1, E_FAIL, kInsertCitations, Variant(std::int32_t{0}), CallResult::kFailed,
       "2 i 0\n"},
  };
  // Numbers the logs, so that a "ready" written by an earlier peer cannot end the wait for the
  // next one.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PeerProcess peer(runtime_.Path() / ("peer" + std::to_string(++n) + ".log"), c.validity, 3, c.answer);
    ASSERT_NE(peer.Log().find("ready"), std::string::npos);
    EXPECT_TRUE(IsOpen());
    // Send takes no retry flag, unlike Call: the code alone decides whether a failure is tried
    // again.
    EXPECT_EQ(Send(c.code, c.value), c.result);
    EXPECT_EQ(peer.Calls(), c.calls);
  }
  // The peer is gone: so is the channel.
  EXPECT_FALSE(IsOpen());
}

TEST(WordAddinWords, ShortViewsHoldNoWords) {
  // Three little-endian 32-bit words, 1, 2 and 7, the second being the count. They need all 12
  // bytes, so a view of 11 yields nothing rather than a partial result.
  const unsigned char bytes[12] = {1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_FALSE(ReadWords(nullptr, 12));
  EXPECT_FALSE(ReadWords(bytes, 11));
  const auto words = ReadWords(bytes, 12);
  ASSERT_TRUE(words);
  EXPECT_TRUE(words->Usable());
  EXPECT_EQ(words->count, 2);
}

}  // namespace
