// The free full-text download's runs over a real database, with a test
// download function that writes what its table says and records its calls,
// and the direct download and the CNKI pass against a server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/services/freefile/DownFreeFile.h"
#include "Folivex/services/freefile/DownloadPdfDirect.h"
#include "Folivex/services/freefile/FreeFileRules.h"
#include "Folivex/services/freefile/WholePdf.h"
#include "Folivex/services/freefile/tests/FreeFileTestDownload.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;

// Its length is taken with strlen below, for the half file and the cut replies, so these bytes
// must hold no NUL.
constexpr const char* kPdf = kTestPdf;

// Puts the base fixture's database into the global SysManager, where the download under test finds
// it. The recorded calls are global as well and outlive a test, so each SetUp clears them.
class DownFreeFileTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    GetSysManager()->ReplaceDatabase(db);
    RecordedDownloads().Clear();
  }
  // Takes the database out of the global manager again, so that code running after the test cannot
  // reach it there.
  void TearDown() override { GetSysManager()->ReplaceDatabase(nullptr); }

  // Makes a record and then sets its access number by SQL. The default serves tests that don't
  // look at it; the test of the target names passes "77" and expects it back in "PMID_77_".
  std::int32_t Record(const std::string& title, const std::string& accessNumber = "4711") {
    const std::int32_t liid = NewRecord(2, title);
    Sql().Execute("UPDATE Literature SET AccessNum=? WHERE LIID=?", {Variant(accessNumber), Variant(liid)});
    return liid;
  }
  // A full-text link (free with `free`), titled as the import titles them.
  void Link(std::int32_t liid, const std::string& link, const std::string& behaviour, bool free = false) {
    // A free link carries the plain full-text bit too; the free bit comes on top of it and doesn't
    // replace it.
    const std::int32_t tag = kAdjunctLink | kAdjunctFullTextLink | (free ? kAdjunctFreeFullTextLink : 0);
    ASSERT_EQ(db->AddAdjunct(liid, 1, link + (free ? " (免费原文)" : " (原文)"), Variant(link), "", tag, nullptr), S_OK);
    RecordedDownloads().Set(link, behaviour);
  }
  // Wraps the connection anew for each caller. The check is an EXPECT because gtest's ASSERT
  // macros need a function that returns void.
  SqlConnection Sql() const {
    CComPtr<IUnknown> connection;
    EXPECT_EQ(db->GetConnection(&connection), S_OK);
    return SqlConnection(connection.Get());
  }
  // Counts stored files, not links: the low four tag bits must equal 1 and the title must be the
  // fixed one, which a title made by Link never is, as it ends in a suffix.
  int FullTexts(std::int32_t liid) const {
    return std::stoi(Sql().Scalar("SELECT COUNT(*) FROM Adjunct WHERE LIID=? AND (Tag&15)=1 AND Title='全文文件'",
                                  {Variant(liid)}));
  }
  static std::vector<std::string> CallsMade() { return RecordedDownloads().Calls(); }
  // Reads the count after the thread has ended, so it is the final number and not one from the
  // middle of a run.
  static int Run(CDownFreeFile& download) {
    download.StartThread();
    download.WaitForThread();
    return download.GetDownloadedCount();
  }
};

// All three links would give a PDF, so a run that went on after the first success would show more
// than one call.
TEST_F(DownFreeFileTest, TheFirstPdfOfARecordEndsItsLinks) {
  const std::int32_t liid = Record("Heart");
  Link(liid, "http://a/1", "pdf");
  Link(liid, "http://a/2", "pdf");
  Link(liid, "http://a/3", "pdf");
  CDownFreeFile download(&TestDownload, std::to_string(liid), false);
  EXPECT_EQ(Run(download), 1);
  EXPECT_EQ(FullTexts(liid), 1);
  EXPECT_EQ(CallsMade(), (std::vector<std::string>{"http://a/1 http://a/1 0"}));
}

// The user's second download of a record's full text: the record keeps
// one copy, in the database's table and in its attachment folder.
TEST_F(DownFreeFileTest, ASecondDownloadKeepsOneFullText) {
  const std::int32_t liid = Record("Heart");
  Link(liid, "http://a/1", "pdf");
  // The second run must download again and count 1, not pass over a record that already has its
  // full text; what it stores then takes the place of the first copy.
  for (int run = 1; run <= 2; ++run) {
    CDownFreeFile download(&TestDownload, std::to_string(liid), false);
    EXPECT_EQ(Run(download), 1) << "run " << run;
    EXPECT_TRUE(download.GetFailures().empty()) << "run " << run;
  }
  EXPECT_EQ(FullTexts(liid), 1);
  const std::string kept = Sql().Scalar("SELECT Link FROM Adjunct WHERE LIID=? AND (Tag&15)=1", {Variant(liid)});
  // The attachment folder lies beside the database and is named after its stem: "user.mdb" has
  // "user_mdb".
  const std::filesystem::path store = databasePath.parent_path() / (databasePath.stem().string() + "_mdb");
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(store))
    files.push_back(entry.path().filename().string());
  // Compares the whole folder with the one name in the table. This fails if the first run's file
  // stays behind, and also if the row names a file that isn't there.
  EXPECT_EQ(files, std::vector<std::string>{kept});
}

// Pass 0 goes through a/1, a/2 and a/3, then pass 1 starts over at a/1 and ends at a/2, which
// gives the PDF, so a/3 gets no second try. Only then does the second record begin: b/1 once, b/2
// twice. That makes eight calls and one full text.
TEST_F(DownFreeFileTest, FailedLinksGetTheirSecondTryInOrderBeforeTheNextRecord) {
  const std::int32_t first = Record("One");
  const std::int32_t second = Record("Two");
  Link(first, "http://a/1", "fail");
  // Fails on pass 0 and gives a PDF on pass 1.
  Link(first, "http://a/2", "pass1");
  Link(first, "http://a/3", "fail");
  Link(second, "http://b/1", "html");  // written but no PDF: not tried again
  Link(second, "http://b/2", "fail");
  CDownFreeFile download(&TestDownload, std::to_string(first) + "," + std::to_string(second), false);
  EXPECT_EQ(Run(download), 1);
  EXPECT_EQ(FullTexts(first), 1);
  EXPECT_EQ(FullTexts(second), 0);
  EXPECT_EQ(CallsMade(), (std::vector<std::string>{"http://a/1 http://a/1 0", "http://a/2 http://a/2 0",
                                                   "http://a/3 http://a/3 0", "http://a/1 http://a/1 1",
                                                   "http://a/2 http://a/2 1", "http://b/1 http://b/1 0",
                                                   "http://b/2 http://b/2 0", "http://b/2 http://b/2 1"}));
}

// The last constructor argument limits the run to free links, so the first link is never called
// although it comes first. The other two end in characters that also occur in the suffix;
// stripping by a set of characters would eat into them, for example "(x)" would lose its bracket.
TEST_F(DownFreeFileTest, FreeOnlyTriesTheFreeLinksAndTitlesLoseExactlyTheirSuffix) {
  const std::int32_t liid = Record("Lung");
  Link(liid, "http://a/原文", "fail");       // ends in a character of the suffix
  Link(liid, "http://a/(x)", "fail", true);  // ends in ")"
  Link(liid, "http://a/f文", "fail", true);
  CDownFreeFile download(&TestDownload, std::to_string(liid), true);
  EXPECT_EQ(Run(download), 0);
  EXPECT_EQ(CallsMade(), (std::vector<std::string>{"http://a/(x) http://a/(x) 0", "http://a/f文 http://a/f文 0",
                                                   "http://a/(x) http://a/(x) 1", "http://a/f文 http://a/f文 1"}));

  struct Case {
    const char* title;
    std::int32_t tag;
    const char* expected;
  };
  // The tag picks which suffix may go, so the free suffix stays under the plain tag. It goes as a
  // whole, with its space and brackets, and once: the doubled title keeps one. A title that is
  // just the bare word stays as it is.
  const Case cases[] = {
      {"Heart (原文)", kAdjunctFullTextLink, "Heart"},
      {"Heart (免费原文)", kAdjunctFreeFullTextLink, "Heart"},
      {"Heart (免费原文)", kAdjunctFullTextLink, "Heart (免费原文)"},
      {"全文", kAdjunctFullTextLink, "全文"},
      {"原文", kAdjunctFullTextLink, "原文"},
      {"Heart (a)", kAdjunctFullTextLink, "Heart (a)"},
      {"Heart (原文) (原文)", kAdjunctFullTextLink, "Heart (原文)"},
      {"", kAdjunctFreeFullTextLink, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripLinkTitleSuffix(c.title, c.tag), c.expected) << c.title;
}

TEST_F(DownFreeFileTest, TargetsAreNewPrivateFilesThatGoAfterTheTry) {
  const std::int32_t first = Record("One", "77");
  // Names built from the access number alone would be the same for both records.
  const std::int32_t second = Record("Two", "77");  // the same access number
  Link(first, "http://a/1", "html");
  Link(second, "http://b/1", "pdf");
  CDownFreeFile download(&TestDownload, std::to_string(first) + "," + std::to_string(second), false);
  EXPECT_EQ(Run(download), 1);
  const std::vector<std::string> targets = RecordedDownloads().Targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_NE(targets[0], targets[1]) << "one file name per try";
  // The folder is worked out from the recorded path, since the run has ended and the folder itself
  // is gone. Both tries must share one folder, and it must not be the system's temporary directory
  // itself.
  const std::filesystem::path folder = std::filesystem::path(targets[0]).parent_path();
  EXPECT_NE(folder, std::filesystem::temp_directory_path());
  EXPECT_EQ(folder, std::filesystem::path(targets[1]).parent_path());
  EXPECT_EQ(RecordedDownloads().folderModes.front(), 0700u) << "the user's alone";
  // rfind with start 0 looks at the beginning only, so this is a test for the prefix.
  EXPECT_EQ(std::filesystem::path(targets[0]).filename().string().rfind("PMID_77_", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the run's folder goes with the run";
}

TEST_F(DownFreeFileTest, BadRecordIdsFetchNothing) {
  const std::int32_t liid = Record("Heart");
  Link(liid, "http://a/1", "pdf");
  // The record has a link that would give a PDF, so an id list that is taken after all shows up as
  // a call. The third entry begins with the valid id: it must be refused as a whole, not read up
  // to its first non-digit.
  for (const std::string& ids : std::vector<std::string>{"0", "abc", std::to_string(liid) + ") OR (1=1", "-1", ""}) {
    CDownFreeFile download(&TestDownload, ids, false);
    EXPECT_EQ(Run(download), 0) << ids;
  }
  EXPECT_TRUE(CallsMade().empty());
  EXPECT_EQ(FullTexts(liid), 0);
}

TEST_F(DownFreeFileTest, SingleLinkTriesTwiceWithoutTheCnkiPass) {
  const std::int32_t liid = Record("Heart");
  Link(liid, "http://a/1", "pass1");
  // This constructor takes one link with its title, and "Heart" reaches the download function
  // unchanged. The first try fails and the second gives the PDF.
  CDownFreeFile link(&TestDownload, liid, 4711, "http://a/1", "Heart");
  EXPECT_EQ(Run(link), 1);
  EXPECT_EQ(CallsMade(), (std::vector<std::string>{"http://a/1 Heart 0", "http://a/1 Heart 1"}));
  EXPECT_EQ(FullTexts(liid), 1);
}

// Three runs over the same links, each ended in another way. "hold" keeps a call running until it
// is told to give up, which gives the test a moment to act in.
TEST_F(DownFreeFileTest, SkipEndsOneCallAndStopEndsTheRunWithoutKillingIt) {
  const std::int32_t liid = Record("Heart");
  Link(liid, "http://a/1", "hold");
  Link(liid, "http://a/2", "hold");
  Link(liid, "http://a/3", "pdf");
  const auto waitHolding = [] { return RecordedDownloads().WaitHolding(); };
  {
    CDownFreeFile download(&TestDownload, std::to_string(liid), false);
    download.StartThread();
    // The request has to come while the first call is running, or it would not be that call it
    // ends.
    ASSERT_TRUE(waitHolding());
    download.RequestSkip();  // the first link only
    // A second recorded call shows that the first has ended, so the hold waited for next belongs
    // to the second link.
    ASSERT_TRUE(Folivex::Test::PollUntil([] { return CallsMade().size() == 2; })) << "the next link was not tried";
    ASSERT_TRUE(waitHolding()) << "the next link runs with the event reset";
    download.RequestSkip();
    download.WaitForThread();
    EXPECT_EQ(download.GetDownloadedCount(), 1);
    // Two skipped calls and the third link's PDF, which ends the record before the skipped links
    // get a second try.
    EXPECT_EQ(CallsMade().size(), 3u);
  }
  // Removes the stored file's row, so that the zero at the end of the test speaks for the two runs
  // that follow. The link rows must stay, as those runs use them again.
  Sql().Execute("DELETE FROM Adjunct WHERE (Tag&15)=1");
  RecordedDownloads().ClearCalls();
  {
    // The background task's cancel: the event alone stays set in list mode,
    // so every later call gives up at once and the run ends.
    CDownFreeFile download(&TestDownload, std::to_string(liid), false);
    download.StartThread();
    ASSERT_TRUE(waitHolding());
    download.Stop();
    // The wait has a deadline, so a run that doesn't end is reported here as a failed assertion.
    ASSERT_EQ(download.Done().wait_for(Folivex::Test::WaitDeadline()), std::future_status::ready);
    EXPECT_EQ(download.GetDownloadedCount(), 0);
  }
  RecordedDownloads().ClearCalls();
  {
    // "中止": the loops end at once; nothing after the running call.
    CDownFreeFile download(&TestDownload, std::to_string(liid), false);
    download.StartThread();
    ASSERT_TRUE(waitHolding());
    download.RequestStop();
    ASSERT_EQ(download.Done().wait_for(Folivex::Test::WaitDeadline()), std::future_status::ready);
    // One call in all: unlike after Stop, the remaining links are not even begun.
    EXPECT_EQ(CallsMade(), (std::vector<std::string>{"http://a/1 http://a/1 0"}));
  }
  EXPECT_EQ(FullTexts(liid), 0);
}

// --- against a server on 127.0.0.1 --------------------------------------------

class DownFreeFileServerTest : public DownFreeFileTest {
 protected:
  // The handlers run on the server's threads, not the test's. The routes are all in place before
  // Start, so no request can meet a missing one.
  void SetUp() override {
    DownFreeFileTest::SetUp();
    server_.Get("/paper.pdf", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(kPdf, "application/pdf");
    });
    // The name and the content type both say PDF and the bytes don't, so only a look at the
    // content can tell.
    server_.Get("/page.pdf", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html>login first</html>", "application/pdf");
    });
    // The first half of a PDF under its own length: a whole reply of a cut
    // file.
    server_.Get("/half.pdf", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(kPdf, std::strlen(kPdf) / 2), "application/pdf");
    });
    server_.Get("/empty.pdf", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "application/pdf"); });
    // Answers only when the link's own address comes as the Referer, which tells the two passes of
    // a direct download apart: 403 on pass 0, the PDF on pass 1.
    server_.Get("/needs-referer.pdf", [this](const httplib::Request& q, httplib::Response& r) {
      if (q.get_header_value("Referer") == server_.BaseUrl() + "/needs-referer.pdf")
        r.set_content(kPdf, "application/pdf");
      else
        r.status = 403;
    });
    server_.Get("/missing.pdf", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    // A link's first try (no Referer) gets the start of a PDF and then
    // silence until the test ends; a request with a Referer (the CNKI pass,
    // the second try) finds nothing.
    server_.Get("/stalls.pdf", [this](const httplib::Request& q, httplib::Response& r) {
      if (q.has_header("Referer")) {
        r.status = 404;
        return;
      }
      // Sent in chunks, so the client is given no length to expect. The provider sleeps on the
      // server's thread until TearDown sets release_, and its false then breaks off the reply.
      r.set_chunked_content_provider("application/pdf", [this](std::size_t, httplib::DataSink& sink) {
        sink.write(kPdf, std::strlen(kPdf));
        std::unique_lock guard(lock_);
        released_.wait(guard, [this] { return release_; });
        return false;
      });
    });
    // The start of a PDF of a promised length; the server waits for the
    // test's word and then closes the connection, the rest unsent.
    server_.Get("/cut.pdf", [this](const httplib::Request&, httplib::Response& r) {
      // The promised length must be greater than that of kPdf, or the provider would not be called
      // a second time. The first call, at offset 0, sends the bytes; the next comes with a higher
      // offset and waits.
      r.set_content_provider(19895, "application/pdf", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write(kPdf, std::strlen(kPdf));
          return true;
        }
        std::unique_lock guard(lock_);
        ++cutsSent_;
        sent_.notify_all();
        // Counters instead of a flag let each reply be cut on its own. On the first, sent is 1 and
        // released 0 until the test raises it to 1; on the second, sent is 2 and waits for
        // released to reach 2. release_ lets go of all of them at the end.
        released_.wait(guard, [this] { return release_ || cutsReleased_ >= cutsSent_; });
        return false;
      });
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("file:///etc/passwd");
    });
    // Reads recordPage_ at the time of the request and without the lock, so a test has to set it
    // before it starts the download. The pages used here are plain ASCII, which is the same in
    // GBK.
    server_.Get("/record", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(recordPage_, "text/html; charset=gbk");
    });
    // Keeps the body, the Referer and two parameters of each post in one string. The body holds
    // only the login fields, so filename and dflag come from the address's query.
    server_.Post("/cnki/kcms/download.aspx", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard guard(lock_);
      posts_.push_back(q.body + " | " + q.get_header_value("Referer") + " | " + q.get_param_value("filename") + " " +
                       q.get_param_value("dflag"));
      r.set_content(kPdf, "application/pdf");
    });
    server_.Start();
    // Points the CNKI site at this server before a test makes its download. With "/cnki" as the
    // site, the post arrives at the route above.
    home.WriteFile("folivexcfg.ini", "[Quillet]\nCnkiSite=" + server_.BaseUrl() + "/cnki\n");
  }

  // Wakes the waiting providers before the fixture is taken down; otherwise they would keep the
  // server's threads asleep. The flag is set under the lock so that a provider between its check
  // and its sleep can't miss the wake-up.
  void TearDown() override {
    {
      std::lock_guard guard(lock_);
      release_ = true;
    }
    released_.notify_all();
    DownFreeFileTest::TearDown();
  }

  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
  // Returns a copy made under the lock, as the server's thread may be adding to the list.
  std::vector<std::string> Posts() {
    std::lock_guard guard(lock_);
    return posts_;
  }

  Folivex::Test::LoopbackHttpServer server_;
  // Guards posts_, release_ and the two cut counters, which the test's thread shares with the
  // server's threads.
  std::mutex lock_;
  std::vector<std::string> posts_;
  std::string recordPage_;
  std::condition_variable released_;
  bool release_ = false;
  std::condition_variable sent_;
  // The replies waiting to be cut at a given moment are cutsSent_ minus cutsReleased_.
  int cutsSent_ = 0;
  int cutsReleased_ = 0;
};

// The return value and the file check are separate answers. A page, a half PDF and even an empty
// body count as written (1), and it is CheckPdfFile that tells them from a whole PDF. A result of
// 0 must leave no file at the target.
TEST_F(DownFreeFileServerTest, DirectDownloadStoresOnlyAPdfFromAWebLink) {
  struct Case {
    const char* label;
    std::string link;
    int pass;
    int written;
    bool pdf;
  };
  const Case cases[] = {
      {"a PDF", Url("/paper.pdf"), 0, 1, true},
      {"a page named .pdf", Url("/page.pdf"), 0, 1, false},
      {"a 0-byte body", Url("/empty.pdf"), 0, 1, false},
      {"the first half of a PDF", Url("/half.pdf"), 0, 1, false},
      {"no Referer on pass 0", Url("/needs-referer.pdf"), 0, 0, false},
      {"the link as Referer on pass 1", Url("/needs-referer.pdf"), 1, 1, true},
      {"a redirect to file:", Url("/to-file"), 0, 0, false},
      {"file:", "file:///etc/passwd", 0, 0, false},
      {"folivex:", "folivex://local/Rss?ID=1", 0, 0, false},
      {"javascript:", "javascript:alert(1)", 0, 0, false},
      {"a relative path", "paper.pdf", 0, 0, false},
      {"empty", "", 0, 0, false},
      {"10 kB long", Url("/") + std::string(10240, 'a'), 0, 0, false},
  };
  CFreeFileTempFolder folder;
  for (const Case& c : cases) {
    const std::string target = folder.NewTarget(1);
    // A fresh flag that stays false, so a 0 in the table comes from the link or the reply and not
    // from a stop.
    const std::atomic<bool> stop{false};
    EXPECT_EQ(DownloadPdfDirect(target.c_str(), c.link.c_str(), "", &stop, c.pass), c.written) << c.label;
    EXPECT_EQ(CheckPdfFile(target) == PdfCheck::kWhole, c.pdf) << c.label;
    if (!c.written) {
      EXPECT_FALSE(std::filesystem::exists(target)) << c.label;
    }
  }
  const std::atomic<bool> stopped{true};
  const std::string target = folder.NewTarget(1);
  // The table's first row gives 1 for this same link, so the flag alone accounts for the 0.
  EXPECT_EQ(DownloadPdfDirect(target.c_str(), Url("/paper.pdf").c_str(), "", &stopped, 0), 0) << "a set stop flag";
}

// A download cut in the middle, on either pass, never leaves its bytes
// under the target's name: not while they arrive (a program killed then
// would leave a partial PDF taken for whole), nor after the cut.
TEST_F(DownFreeFileServerTest, ACutDownloadLeavesNoFileUnderTheTargetsName) {
  CFreeFileTempFolder folder;
  for (const int pass : {0, 1}) {
    SCOPED_TRACE(pass);
    const std::string target = folder.NewTarget(1);
    const std::atomic<bool> stop{false};
    // Runs on a thread of its own, because the server holds the reply open while the test looks at
    // the folder.
    std::future<int> written = std::async(std::launch::async, [&] {
      return DownloadPdfDirect(target.c_str(), Url("/cut.pdf").c_str(), "", &stop, pass);
    });
    {
      std::unique_lock guard(lock_);
      // Waits until a reply is held in the middle: 1 > 0 on the first pass, 2 > 1 on the second.
      // Looking earlier would prove nothing, as no body would have been sent yet.
      ASSERT_TRUE(sent_.wait_for(guard, Folivex::Test::WaitDeadline(), [this] { return cutsSent_ > cutsReleased_; }));
    }
    EXPECT_FALSE(std::filesystem::exists(target)) << "while the body arrives";
    {
      std::lock_guard guard(lock_);
      // Lets this pass's reply be cut; the next pass's reply still has to wait for its own.
      ++cutsReleased_;
    }
    released_.notify_all();
    ASSERT_EQ(written.wait_for(Folivex::Test::WaitDeadline()), std::future_status::ready);
    EXPECT_EQ(written.get(), 0);
    EXPECT_FALSE(std::filesystem::exists(target)) << "after the cut";
    // Nor a part of it beside it.
    const std::string name = std::filesystem::path(target).filename().string();
    // Collects names that begin with the target's, which also catches a partial file kept as the
    // target's name plus an ending.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(target).parent_path()))
      if (entry.path().filename().string().starts_with(name)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

TEST_F(DownFreeFileServerTest, WithoutAPluginTheRecordsLinksAreFetchedDirectly) {
  const std::int32_t liid = Record("Heart");
  Link(liid, Url("/page.pdf"), "");
  Link(liid, Url("/needs-referer.pdf"), "");
  // A null download function makes the run fetch the links itself. The first link gives a page,
  // which is no PDF, and the second answers only on pass 1, so the one full text also shows that
  // direct fetching has its second try.
  CDownFreeFile download(nullptr, std::to_string(liid), false);
  EXPECT_EQ(Run(download), 1);
  EXPECT_EQ(FullTexts(liid), 1);
  // The stored copy lives in the database's attachment store.
  const std::string path = Sql().Scalar("SELECT Link FROM Adjunct WHERE LIID=? AND (Tag&15)=1", {Variant(liid)});
  EXPECT_EQ(path.find("folivex-fulltext-"), std::string::npos) << path;
}

TEST_F(DownFreeFileServerTest, EachRecordWithoutAFullTextIsNamedWithWhyItsLinksGaveNone) {
  struct Case {
    std::string title;
    std::vector<std::string> links;
    std::string why;  // empty: the full text arrives
  };
  // All cases are records of one run. A record's reasons stand in the order they arose, joined by
  // "；", and the same reason appears once: "Missing" gets 404 on both tries and names it a single
  // time. "Stored" has a failed link too but isn't listed, since its other link gave the PDF.
  const Case cases[] = {
      {"Stored", {Url("/missing.pdf"), Url("/paper.pdf")}, ""},
      {"Missing", {Url("/missing.pdf")}, "对象没有找到"},
      {"A login page", {Url("/page.pdf")}, "链接下载到的不是PDF文件"},
      {"A half PDF", {Url("/half.pdf")}, "链接下载到的PDF文件不完整或已损坏"},
      // The second try of the stalled link finds nothing.
      {"Stalled", {Url("/stalls.pdf")}, "服务器中途停止发送数据，下载的数据不完整；对象没有找到"},
      {"Two reasons", {Url("/missing.pdf"), Url("/empty.pdf")}, "对象没有找到；链接下载到的不是PDF文件"},
      {"Not on the web", {"file:///etc/passwd"}, "链接不是http或https网址"},
      {"No link", {}, "没有全文链接"},
      {std::string(40, 'x'), {}, "没有全文链接"},
  };
  std::string ids;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const std::int32_t liid = Record(c.title);
    for (const std::string& link : c.links) Link(liid, link, "");
    ids += (ids.empty() ? "" : ",") + std::to_string(liid);
    // The expected texts follow the order of the ids. A title over 30 characters is cut to 30 and
    // gets "…", so the one of 40 x's appears as 30 and the ellipsis.
    if (!c.why.empty())
      expected.push_back("“" + (c.title.size() > 30 ? std::string(30, 'x') + "…" : c.title) + "”：" + c.why);
  }
  CDownFreeFile download(nullptr, ids, false);
  EXPECT_EQ(Run(download), 1);
  EXPECT_EQ(download.GetFailures(), expected);
}

TEST_F(DownFreeFileServerTest, TheCnkiPassPostsForThePdfTheRecordPageNames) {
  // The address is relative and written for HTML: "&amp;" has to become "&", and the path is
  // resolved under the site's /kcms/, which gives the address expected below.
  recordPage_ = "<html><a href='download.aspx?filename=4kXd&amp;tablename=CJFD&amp;dflag=pdfdown'>PDF</a></html>";
  const std::int32_t liid = Record("肺癌");
  // The download function would fail on both links, so the full text can come from the CNKI pass
  // alone. Both name the same page, yet one post is expected.
  Link(liid, Url("/record"), "fail");
  Link(liid, Url("/record"), "fail");
  CDownFreeFile download(&TestDownload, std::to_string(liid), false);
  EXPECT_EQ(Run(download), 1);
  EXPECT_EQ(FullTexts(liid), 1);
  const std::string address = Url("/cnki/kcms/download.aspx?filename=4kXd&tablename=CJFD&dflag=pdfdown");
  // The full download address is also sent as the Referer of the post, and the login fields go out
  // empty.
  EXPECT_EQ(Posts(), (std::vector<std::string>{"username=&password=&iplogin= | " + address + " | 4kXd pdfdown"}))
      << "once per record";
  EXPECT_TRUE(CallsMade().empty()) << "a stored CNKI PDF ends the run";
}

TEST_F(DownFreeFileServerTest, APageWithoutAnAddressLeavesTheLinksToTheDownloadFunction) {
  // In each case the CNKI pass must find no address it may post to and leave the record to the
  // download function, which has a PDF for the link.
  const std::string pages[] = {
      "x?dflag=pdfdown download.aspx?filename=a",         // reversed markers
      "download.aspx?filename=../../x&amp;dflag=pdfdown",  // leaves /kcms/
      "download.aspx?filename=//evil.example/x&dflag=pdfdown",
      // A page over the reader's limit is not read, whatever it ends with.
      std::string(9 << 20, ' ') + "download.aspx?filename=big&dflag=pdfdown",
  };
  for (const std::string& page : pages) {
    recordPage_ = page;
    RecordedDownloads().ClearCalls();
    // A new record and a cleared call list for each page, so the single call counted below belongs
    // to this page.
    const std::int32_t liid = Record("肺癌");
    Link(liid, Url("/record"), "pdf");
    CDownFreeFile download(&TestDownload, std::to_string(liid), false);
    // The message shows the first 80 characters, as one of the pages is over 9 MB long.
    EXPECT_EQ(Run(download), 1) << page.substr(0, 80);
    EXPECT_EQ(CallsMade().size(), 1u) << page.substr(0, 80);
  }
  // Checked after the loop, so it holds for all four pages together.
  EXPECT_TRUE(Posts().empty());
}

}  // namespace
