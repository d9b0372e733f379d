/*
 * Answers the journal pages' three requests from a loopback server, with built-in replies unless a
 * test has set its own. The handlers run while the test's thread changes replies and reads
 * counters, so strings and maps are guarded by lock_ and the simple counters and flags are atomic.
 * Waits happen outside the lock and watch stopping_, which lets the destructor end them.
 */
#include "Folivex/onlinesearch/tests/FakeJournalService.h"

#include <httplib.h>

#include <thread>

namespace Folivex::Test {

FakeJournalService::FakeJournalService(const TempProgramFolder& folder) : list_(DefaultList()) {
  server_.Get("/branches", [this](const httplib::Request&, httplib::Response& response) {
    // Counted before the wait, so a test can see that a request has arrived while its reply is
    // still held.
    ++listRequests_;
    while (listHeld_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Locked only after the wait, so a list set during the hold is the one sent.
    std::lock_guard lock(lock_);
    response.set_content(list_, "text/xml; charset=utf-8");
  });
  server_.Get("/detail", [this](const httplib::Request& request, httplib::Response& response) {
    const int id = std::atoi(request.get_param_value("jid").c_str());
    std::chrono::milliseconds delay{0};
    std::string body = ArticleList(id);
    {
      // The lock ends with this block; holding it through the delay would block the setters and
      // the other handlers.
      std::lock_guard lock(lock_);
      ++detailRequests_[id];
      if (const auto found = delays_.find(id); found != delays_.end()) delay = found->second;
      if (const auto found = articles_.find(id); found != articles_.end()) body = found->second;
    }
    // Waits in steps of 20 ms so that stopping cuts it short; a delay of 50 ms takes three steps.
    for (auto waited = std::chrono::milliseconds(0); waited < delay && !stopping_; waited += std::chrono::milliseconds(20))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    response.set_content(body, "text/xml; charset=utf-8");
  });
  server_.Get("/content", [this](const httplib::Request& request, httplib::Response& response) {
    ++contentRequests_;
    const std::string ids = request.get_param_value("ids");
    std::lock_guard lock(lock_);
    lastIds_ = ids;
    response.set_content(records_.empty() ? RalRecords(ids) : records_, "text/xml; charset=utf-8");
  });
  // The routes are in place before the server starts, and the settings file is written once it
  // runs.
  server_.Start();
  folder.WriteFile("folivexcfg.ini", "[Quillet]\r\nJour_AllBranch=" + BaseUrl() + "/branches\r\nJour_Detail=" +
                                         BaseUrl() + "/detail?jid\r\nJour_LiContent=" + BaseUrl() +
                                         "/content?ids\r\n");
}

FakeJournalService::~FakeJournalService() {
  // Set before Stop, since a handler held by HoldList would otherwise go on looping.
  stopping_ = true;
  server_.Stop();
}

std::string FakeJournalService::DefaultList() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><JournalList>"
         "<Branch name=\"内科学\"><Jour id=\"11\" name=\"中华内科杂志\"/><Jour id=\"12\" name=\"中国实用内科杂志\"/></Branch>"
         "<Branch name=\"外科学\"><Jour id=\"21\" name=\"中华外科杂志\"/></Branch></JournalList>";
}

std::string FakeJournalService::ArticleList(int journalId, int count) {
  // Journal 11 gets day 11 % 28 + 1 = 12; the day stays within 1 to 28 and has no leading zero.
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><LiteraturelList pubdate=\"2026-12-" +
                    std::to_string(journalId % 28 + 1) + "\" quilleturl=\"https://journals.example/j/" +
                    std::to_string(journalId) + "\">";
  for (int n = 1; n <= count; ++n) {
    // The number is padded to two digits: journal 11 gives "1101" for its first article and "1110"
    // for its tenth.
    const std::string id = std::to_string(journalId) + (n < 10 ? "0" : "") + std::to_string(n);
    xml += "<Literature id=\"" + id + "\"><Title>" + std::to_string(journalId) + "号刊文章" + std::to_string(n) +
           "</Title><Author>张三</Author><Source>第" + std::to_string(n) + "期</Source></Literature>";
  }
  return xml + "</LiteraturelList>";
}

std::string FakeJournalService::RalRecords(const std::string& ids) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><RAL><Records>";
  std::size_t start = 0;
  // Empty pieces give no record: "1101,,1102" yields two. After the last piece start passes the
  // end of the text, which ends the loop.
  while (start < ids.size()) {
    std::size_t end = ids.find(',', start);
    if (end == std::string::npos) end = ids.size();
    const std::string id = ids.substr(start, end - start);
    if (!id.empty())
      xml += "<Record><Title>文章" + id + "</Title><Author>李四</Author><Magazine>中华内科杂志</Magazine></Record>";
    start = end + 1;
  }
  return xml + "</Records></RAL>";
}

}  // namespace Folivex::Test
