#pragma once
// A journal service on 127.0.0.1 for the journal pages' tests: it answers
// the list of journals, each journal's article list and the RAL records of
// chosen articles, counts every request, and names itself in the test
// program folder's "folivexcfg.ini" [Quillet]. A reply may be held back
// for a while (a slow service) or replaced by the test's own handler.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"

namespace Folivex::Test {

class FakeJournalService {
 public:
  // Writes "folivexcfg.ini" into the folder; the server runs until the
  // object goes.
  explicit FakeJournalService(const TempProgramFolder& folder);
  ~FakeJournalService();

  // Two branches: "内科学" with journals 11 "中华内科杂志" and 12 "中国实用内科杂志",
  // "外科学" with 21 "中华外科杂志".
  static std::string DefaultList();
  // An article list with `count` articles, ids <journal>01.., titles
  // "<journal>号刊文章<n>", pubdate "2026-12-<journal % 28 + 1>".
  static std::string ArticleList(int journalId, int count = 3);
  // RAL records, one per id.
  static std::string RalRecords(const std::string& ids);

  void SetList(std::string body) {
    std::lock_guard lock(lock_);
    list_ = std::move(body);
  }
  // The records reply for every later request instead of one record per id;
  // empty goes back to those.
  void SetRecords(std::string body) {
    std::lock_guard lock(lock_);
    records_ = std::move(body);
  }
  // The reply to the journal's article list in place of its articles.
  void SetArticles(int journalId, std::string body) {
    std::lock_guard lock(lock_);
    articles_[journalId] = std::move(body);
  }
  // Holds the article list of the journal back this long.
  void SetDelay(int journalId, std::chrono::milliseconds delay) {
    std::lock_guard lock(lock_);
    delays_[journalId] = delay;
  }
  // Holds the list of journals back until released (a silent service).
  void HoldList(bool held) { listHeld_ = held; }
  int ListRequests() const { return listRequests_; }
  int DetailRequests(int journalId) const {
    std::lock_guard lock(lock_);
    const auto found = detailRequests_.find(journalId);
    return found == detailRequests_.end() ? 0 : found->second;
  }
  int ContentRequests() const { return contentRequests_; }
  std::string LastContentIds() const {
    std::lock_guard lock(lock_);
    return lastIds_;
  }
  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  LoopbackHttpServer server_;
  mutable std::mutex lock_;
  std::string list_;
  std::string records_;
  std::map<int, std::chrono::milliseconds> delays_;
  std::map<int, std::string> articles_;
  std::map<int, int> detailRequests_;
  std::string lastIds_;
  std::atomic<int> listRequests_{0};
  std::atomic<int> contentRequests_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> listHeld_{false};
};

}  // namespace Folivex::Test
