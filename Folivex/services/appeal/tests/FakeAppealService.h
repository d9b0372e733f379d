#pragma once
// A full-text request service on 127.0.0.1 for the tests: it keeps the
// requests it was sent, answers the login, submission, state query, cancel
// and fetch as the real service does, records every request it receives,
// and can be told to answer one address with given bytes or to hold its
// replies until the test releases them.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

namespace Folivex::Test {

class FakeAppealService {
 public:
  struct Received {
    std::string method;
    std::string path;
    std::string target;  // path and query as sent
    std::string body;
  };
  struct Request {
    int thid = 0;
    std::string reftoken;
    std::string refinfo;
    int state = 0;
    std::string score;
  };
  struct Canned {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";
    std::string disposition;
    static Canned Of(int status, std::string body, std::string contentType = "text/xml; charset=utf-8") {
      return {status, std::move(body), std::move(contentType), {}};
    }
  };

  FakeAppealService();
  ~FakeAppealService();

  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const { return server_.BaseUrl(); }
  // The "folivexcfg.ini" text that points every full-text key here.
  std::string IniText() const;

  void SetAccount(std::string userId, std::string password, int balance);
  // The next replies of this path (one of the service's paths) are these.
  void SetCanned(const std::string& path, Canned canned);
  void ClearCanned(const std::string& path);
  // The delivered file of every fetch.
  void SetDelivered(std::string bytes, std::string disposition);

  // Adds requests as if submitted earlier; returns their thids.
  int AddRequest(std::string refinfo, int state);
  void SetState(int thid, int state);
  std::optional<Request> Find(int thid) const;

  std::vector<Received> Log() const;
  std::vector<Received> LogOf(const std::string& path) const;
  void ClearLog();

  // Replies wait until Release; HeldCount says how many are waiting.
  void Hold();
  void Release();
  int HeldCount() const;

  static constexpr const char* kLoginPath = "/thesis/thesis_relation.do";
  static constexpr const char* kCommitPath = "/thesis/thesis_commit.do";
  static constexpr const char* kRefreshPath = "/thesis/thesis_list.do";
  static constexpr const char* kCancelPath = "/thesis/thesis_del.do";
  static constexpr const char* kBackupPath = "/thesis/thesis_get_back.do";

 private:
  void Serve(const httplib::Request& request, httplib::Response& response);
  std::string Answer(const httplib::Request& request, const std::string& path);
  void WaitWhileHeld();

  mutable std::mutex lock_;
  std::condition_variable released_;
  bool holding_ = false;
  int held_ = 0;
  std::string userId_ = "reader";
  std::string password_ = "secret";
  int balance_ = 500;
  int nextThid_ = 1001;
  std::map<int, Request> requests_;
  std::map<std::string, Canned> canned_;
  std::string delivered_ = "%PDF-1.4 delivered";
  std::string deliveredDisposition_ = "attachment; filename=\"paper.pdf\"";
  std::vector<Received> log_;
  LoopbackHttpServer server_;
};

}  // namespace Folivex::Test
