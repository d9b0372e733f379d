/*
 * Tests how texts are sent to a translation service and how its answer is put back into them. Two
 * tests call the encoding and pairing functions directly; the others use a loopback server whose
 * address reaches the code through the ini file. A test sets the answer, delay and bounds first,
 * then translates, then compares the texts, the error and what the server recorded. Failed
 * requests must leave the texts unchanged.
 */
#include "Folivex/recordview/translation/WebTranslation.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "SRC/DownloadErrorText.h"
#include "SRC/tests/GzipTestData.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::TempProgramFolder;

const std::string kRed = "<span style=\"color:red;\">(";

// Builds the expected markup for one pair. It escapes nothing, so the caller passes text that is
// already escaped, and the closing full stop stands for the one that ended the sentence.
std::string Red(const std::string& english, const std::string& translation) {
  return english + kRed + translation + ")</span>.";
}

// Letters, digits and - _ . ~ stay as they are, and every other byte becomes %XX. A blank is %20
// and not "+", and 心 becomes its three UTF-8 bytes E5 BF 83.
TEST(WebTranslation, RequestBodyIsPercentEncodedUtf8) {
  EXPECT_EQ(TranslationRequestBody("a&b+c%d e<f>\r\n心"), "text=a%26b%2Bc%25d%20e%3Cf%3E%0D%0A%E5%BF%83");
  EXPECT_EQ(TranslationRequestBody("Heart-failure_1.~"), "text=Heart-failure_1.~");
}

// Pieces are paired only if both sides have equally many after blank ones are dropped: "One. .
// Two." counts as two. "One. Two." against "一二。" is two against one, so the whole texts form a
// single pair.
TEST(WebTranslation, PairsSentencesOrFallsBackToTheWholeText) {
  struct Case {
    const char* label;
    const char* english;
    const char* translation;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"as many sentences", "Heart failure. Kidney injury.", "心力衰竭。肾损伤。",
       Red("Heart failure", "心力衰竭") + Red("Kidney injury", "肾损伤")},
      {"a line break ends a sentence", "One\r\nTwo", "一\n二", Red("One", "一") + Red("Two", "二")},
      {"blank pieces are dropped", "One. . Two.", "一。 。二", Red("One", "一") + Red("Two", "二")},
      {"another count: the whole text", "One. Two.", "一二。", Red("One. Two.", "一二。")},
      {"markup in either is escaped", "a<b>", "<script>alert(1)</script>",
       Red("a&lt;b&gt;", "&lt;script&gt;alert(1)&lt;/script&gt;")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PairSentences(c.english, c.translation), c.expected);
  }
}

// The service on loopback: answers every POST with the page that `answer`
// makes from the request, after `delay`. The requests' bounds are the test's
// own: minutes, so that no answer races them on a loaded machine, unless the
// test is about them.
class TranslationService : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Post("/", [this](const httplib::Request& request, httplib::Response& response) {
      // Set before the delay, so a test can tell that a request is waiting here.
      arrived_ = true;
      // Sleeps in steps so that the test's end releases a slow answer.
      for (auto slept = std::chrono::milliseconds(0); slept < delay_ && !released_; slept += std::chrono::milliseconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The handler runs on a thread of the server, not on the test's.
      std::lock_guard<std::mutex> lock(mutex_);
      query_ = request.get_param_value("hl") + "|" + request.get_param_value("sl") + "|" +
               request.get_param_value("tl");
      body_ = request.body;
      contentType_ = request.get_header_value("Content-Type");
      // A type the server does not compress once more on its own.
      if (gzip_) response.set_header("Content-Encoding", "gzip");
      response.set_content(answer_, gzip_ ? "application/octet-stream" : "text/html; charset=utf-8");
    });
    server_.Start();
    // Written after the start, when the server's address is known.
    folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\nTranslateUrl=" + server_.BaseUrl() + "/\r\n");
  }
  // The div in front is a decoy: its "x" must not appear in a translation.
  static std::string Page(const std::string& result) {
    return "<html><body><div id=\"other\">x</div><span id=\"result_box\">" + result + "</span></body></html>";
  }
  // TranslateTextList hands the joined text to the callback, which sends it as one request without
  // a stop flag. The address is read from the ini file on each call.
  bool Translate(std::vector<std::string>& texts, std::string& error) {
    return TranslateTextList(texts, [&](std::string& text) {
      return TranslatePageText(TranslationRequestUrl(), text, error, nullptr, bounds_);
    });
  }

  TempProgramFolder folder_;
  LoopbackHttpServer server_;
  std::mutex mutex_;
  std::string answer_, query_, body_, contentType_;
  std::chrono::milliseconds delay_{0};
  TranslationBounds bounds_{std::chrono::minutes(5), std::chrono::minutes(5)};
  // A delay no test outlasts: the service never answers.
  static constexpr std::chrono::milliseconds kNever = std::chrono::hours(1);
  bool gzip_ = false;  // answer_ is a gzip member
  std::atomic<bool> released_{false};
  std::atomic<bool> arrived_{false};  // a request has reached the service
};

// The empty text is not sent, yet keeps its place: the two parts of the answer go to texts 0 and
// 2. Outer blanks are trimmed, and "&amp;" in the page is decoded and then escaped once, not
// twice.
TEST_F(TranslationService, SendsTheTextsInOneRequestAndPairsTheAnswer) {
  answer_ = Page("心力衰竭。肾损伤。\r\n--------------------\r\n标题 &amp; 副标题");
  std::vector<std::string> texts = {"  Heart failure. Kidney injury.  ", "", "Title & subtitle+100%"};
  std::string error;
  ASSERT_TRUE(Translate(texts, error));
  EXPECT_EQ(query_, "en|en|zh-CN");
  EXPECT_EQ(contentType_, "application/x-www-form-urlencoded");
  EXPECT_EQ(body_, "text=" "Heart%20failure.%20Kidney%20injury.%0D%0A--------------------%0D%0A"
                   "Title%20%26%20subtitle%2B100%25");
  EXPECT_EQ(texts[0], Red("Heart failure", "心力衰竭") + Red("Kidney injury", "肾损伤"));
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], Red("Title &amp; subtitle+100%", "标题 &amp; 副标题"));
}

// The pages over the size limit contain the right two parts, so their length alone can be the
// reason for refusing them. An answer equal to the text sent also counts as a failure.
TEST_F(TranslationService, AnswersThatLeaveTheTextsAsTheyWere) {
  struct Case {
    const char* label;
    std::string page;
    bool tooLong = false;
    bool gzip = false;
  };
  // A long run of blanks compresses to very little, so the limit has to apply to the inflated
  // bytes and not to those received.
  const auto member = GzipTest::Member(Page("一\r\n--------------------\r\n二") + "<!--" +
                                       std::string(2 * kMaxTranslationAnswer, ' ') + "-->");
  const std::vector<Case> cases = {
      {"another part count", Page("一\r\n--------------------\r\n二\r\n--------------------\r\n三")},
      {"no result_box", "<html><body><div id=\"result\">一</div></body></html>"},
      {"not UTF-8", Page("\xB7\xAD\xD2\xEB")},
      {"an answer over the size limit",
       Page("一\r\n--------------------\r\n二") + "<!--" + std::string(kMaxTranslationAnswer, 'x') + "-->", true},
      {"an answer far over the size limit, stopped while it arrives",
       Page("一\r\n--------------------\r\n二") + "<!--" + std::string(4 * kMaxTranslationAnswer, 'x') + "-->", true},
      {"a small gzip answer that inflates past the size limit", std::string(member.begin(), member.end()), true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    answer_ = c.page;
    gzip_ = c.gzip;
    std::vector<std::string> texts = {"One.", "Two."};
    std::string error;
    EXPECT_FALSE(Translate(texts, error));
    EXPECT_EQ(texts, (std::vector<std::string>{"One.", "Two."}));
    if (c.tooLong) {
      EXPECT_EQ(error, kTranslationAnswerTooLongText);
    }
  }
  // The service sends the text back untranslated.
  gzip_ = false;
  answer_ = Page("Hello");
  std::vector<std::string> texts = {"Hello"};
  std::string error;
  EXPECT_FALSE(Translate(texts, error));
  EXPECT_EQ(texts[0], "Hello");
}

// The page carries a script both as escaped text and as a real element. Decoding the first would
// yield live markup, so it must be escaped again before it enters the result.
TEST_F(TranslationService, ScriptInTheAnswerIsEscaped) {
  answer_ = Page("&lt;script&gt;alert(1)&lt;/script&gt;<script>alert(2)</script>");
  std::vector<std::string> texts = {"Hello"};
  std::string error;
  ASSERT_TRUE(Translate(texts, error));
  EXPECT_EQ(texts[0].find("<script"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("&lt;script&gt;alert(1)"), std::string::npos) << texts[0];
}

TEST_F(TranslationService, AServiceThatDoesNotAnswerIsLeftAfterTheTimeout) {
  delay_ = kNever;
  bounds_.timeout = std::chrono::milliseconds(300);
  answer_ = Page("你好");
  std::vector<std::string> texts = {"Hello"};
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Translate(texts, error));
  // Measured before the server is released. Only a lower bound is checked, as a loaded machine may
  // take longer.
  const auto waited = std::chrono::steady_clock::now() - start;
  released_ = true;
  EXPECT_GE(waited, bounds_.timeout);
  EXPECT_EQ(error, kDownloadStalledText);
  EXPECT_EQ(texts[0], "Hello");
}

// The bounds are minutes long and the service does not answer, so the abort text can come only
// from the flag.
TEST_F(TranslationService, TheStopFlagAbortsAWaitingRequest) {
  delay_ = kNever;
  answer_ = Page("你好");
  // Shared by the request and the second thread, so it lives as long as either needs it.
  const DownloadStopFlag stop = std::make_shared<std::atomic<bool>>(false);
  // The user stops once the request waits at the service.
  std::thread user([this, stop] {
    Folivex::Test::PollUntil([&] { return arrived_.load(); });
    stop->store(true);  // the wait box's "取消"
  });
  std::string text = "Hello", error;
  // Only the stop can end the wait within the test's bounds.
  EXPECT_FALSE(TranslatePageText(TranslationRequestUrl(), text, error, stop, bounds_));
  // The thread uses the fixture, so it must end before the test does.
  user.join();
  released_ = true;
  EXPECT_EQ(error, kDownloadAbortedText);
  EXPECT_EQ(text, "Hello");
}

TEST_F(TranslationService, NothingIsSentWithoutAnAddressOrText) {
  // Replaces the ini file with one that has no address, which must give an empty URL.
  folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\n");
  EXPECT_EQ(TranslationRequestUrl(), "");
  std::string text = "   ", error;
  // The address is passed directly here, so only the blank text can hold the request back; an
  // empty body_ shows that nothing was recorded.
  EXPECT_FALSE(TranslatePageText(server_.BaseUrl() + "/", text, error));
  EXPECT_EQ(body_, "");
}

}  // namespace
