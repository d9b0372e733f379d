/*
 * Answers HTTP on the loopback address for tests, from state that the test sets and the server's
 * handlers read and change under one mutex. A request is logged first, then waits while replies
 * are held, and then gets the canned reply of its path, the delivered file, or XML worked out from
 * the stored requests. Because logging comes before the wait, a test can find a request in the log
 * while its reply is still held.
 */
#include "Folivex/services/appeal/tests/FakeAppealService.h"

#include <httplib.h>

namespace Folivex::Test {

namespace {

// Names and values are joined in as they are, so text that may hold markup characters must pass
// through XmlEscape first.
std::string Record(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string xml = "<record>";
  for (const auto& [name, value] : fields) xml += "<field name=\"" + name + "\">" + value + "</field>";
  return xml + "</record>";
}

std::string Records(const std::string& records) { return "<?xml version=\"1.0\"?><root><records>" + records + "</records></root>"; }

std::string Error(const std::string& text) { return "<?xml version=\"1.0\"?><root><errMsg>" + text + "</errMsg></root>"; }

// Escaping these two characters is enough for the values here, which stand between tags and not
// inside attributes.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

}  // namespace

// Both methods share one handler, so the method a client used shows only in the log. The handlers
// are registered before the server starts.
FakeAppealService::FakeAppealService() {
  for (const char* path : {kLoginPath, kCommitPath, kRefreshPath, kCancelPath, kBackupPath}) {
    server_.Get(path, [this](const httplib::Request& q, httplib::Response& r) { Serve(q, r); });
    server_.Post(path, [this](const httplib::Request& q, httplib::Response& r) { Serve(q, r); });
  }
  server_.Start();
}

FakeAppealService::~FakeAppealService() {
  // Handlers held in WaitWhileHeld sleep until holding_ clears and use this object's members, so
  // they are let go before the server stops.
  Release();
  server_.Stop();
}

// The submission address alone has no trailing question mark; to the others a query can be
// appended directly.
std::string FakeAppealService::IniText() const {
  const std::string base = BaseUrl();
  return "[Quillet]\nAppealLogin=" + base + kLoginPath + "?\nAppealCommit=" + base + kCommitPath +
         "\nAppealRefresh=" + base + kRefreshPath + "?\nAppealCancel=" + base + kCancelPath +
         "?\nAppealBackup=" + base + kBackupPath + "?\nAppealDetail=" + base + "/appeal/jsp/appeal_detail.do?\n";
}

void FakeAppealService::SetAccount(std::string userId, std::string password, int balance) {
  std::lock_guard guard(lock_);
  userId_ = std::move(userId);
  password_ = std::move(password);
  balance_ = balance;
}

// The reply is not used up by a request: it answers the path until ClearCanned removes it or
// another replaces it.
void FakeAppealService::SetCanned(const std::string& path, Canned canned) {
  std::lock_guard guard(lock_);
  canned_[path] = std::move(canned);
}

void FakeAppealService::ClearCanned(const std::string& path) {
  std::lock_guard guard(lock_);
  canned_.erase(path);
}

void FakeAppealService::SetDelivered(std::string bytes, std::string disposition) {
  std::lock_guard guard(lock_);
  delivered_ = std::move(bytes);
  deliveredDisposition_ = std::move(disposition);
}

int FakeAppealService::AddRequest(std::string refinfo, int state) {
  std::lock_guard guard(lock_);
  const int thid = nextThid_++;
  // The token ends in characters that have a meaning in a query. A client that sends "tok1001&=%"
  // without encoding it comes back with a different token, and the request is then not recognised.
  requests_[thid] = Request{thid, "tok" + std::to_string(thid) + "&=%", std::move(refinfo), state, "20"};
  return thid;
}

void FakeAppealService::SetState(int thid, int state) {
  std::lock_guard guard(lock_);
  // Indexing the map creates an entry for an unknown thid, so pass one that AddRequest or a
  // submission gave out.
  requests_[thid].state = state;
}

std::optional<FakeAppealService::Request> FakeAppealService::Find(int thid) const {
  std::lock_guard guard(lock_);
  const auto it = requests_.find(thid);
  if (it == requests_.end()) return std::nullopt;
  return it->second;
}

std::vector<FakeAppealService::Received> FakeAppealService::Log() const {
  std::lock_guard guard(lock_);
  return log_;
}

// Filters the copy that Log returns. Log takes the mutex itself, and since the mutex is not
// recursive it must not be held here.
std::vector<FakeAppealService::Received> FakeAppealService::LogOf(const std::string& path) const {
  std::vector<Received> of;
  for (const Received& r : Log())
    if (r.path == path) of.push_back(r);
  return of;
}

void FakeAppealService::ClearLog() {
  std::lock_guard guard(lock_);
  log_.clear();
}

void FakeAppealService::Hold() {
  std::lock_guard guard(lock_);
  holding_ = true;
}

void FakeAppealService::Release() {
  {
    std::lock_guard guard(lock_);
    holding_ = false;
  }
  // Woken handlers need the mutex to go on, so they are notified after it has been given up.
  released_.notify_all();
}

int FakeAppealService::HeldCount() const {
  std::lock_guard guard(lock_);
  return held_;
}

// The wait gives up the mutex while it sleeps, which lets the test call HeldCount and Release
// meanwhile. The condition is tested again on each wake-up, so a spurious one does not let a reply
// through.
void FakeAppealService::WaitWhileHeld() {
  std::unique_lock guard(lock_);
  if (!holding_) return;
  ++held_;
  released_.wait(guard, [this] { return !holding_; });
  --held_;
}

void FakeAppealService::Serve(const httplib::Request& request, httplib::Response& response) {
  {
    // This lock ends with its block because WaitWhileHeld locks the same mutex.
    std::lock_guard guard(lock_);
    log_.push_back({request.method, request.path, request.target, request.body});
  }
  WaitWhileHeld();
  // Held to the end of the reply, since Answer reads and changes the requests and the balance
  // without locking.
  std::unique_lock guard(lock_);
  // Canned replies come first, so they also override the file delivery below.
  if (const auto it = canned_.find(request.path); it != canned_.end()) {
    response.status = it->second.status;
    if (!it->second.disposition.empty()) response.set_header("Content-Disposition", it->second.disposition);
    response.set_content(it->second.body, it->second.contentType.c_str());
    return;
  }
  if (request.path == kBackupPath) {
    if (!deliveredDisposition_.empty()) response.set_header("Content-Disposition", deliveredDisposition_);
    response.set_content(delivered_, "application/octet-stream");
    return;
  }
  response.set_content(Answer(request, request.path), "text/xml; charset=utf-8");
}

std::string FakeAppealService::Answer(const httplib::Request& request, const std::string& path) {
  // Wrong credentials are refused for login and submission only. State query and cancel go on and
  // rely on the token.
  if (request.get_param_value("userid") != userId_ || request.get_param_value("passwd") != password_) {
    if (path == kLoginPath || path == kCommitPath) return Error("用户名或密码错误");
  }
  if (path == kLoginPath)
    return Records(Record({{"user_account_score", std::to_string(balance_)},
                           {"user_account_scorelocked", "5"},
                           {"thesis_score_cn", "20"},
                           {"thesis_score_en", "50"}}));
  if (path == kCommitPath) {
    std::string records;
    // Fields repeat once per requested paper and are matched by position: the second score belongs
    // to the second refinfo. The number of refinfo fields sets how many requests are made.
    const std::size_t count = request.get_param_value_count("refinfo");
    for (std::size_t i = 0; i < count; ++i) {
      const int thid = nextThid_++;
      Request added{thid, "tok" + std::to_string(thid) + "&=%", request.get_param_value("refinfo", i), 0,
                    request.get_param_value("score", i)};
      requests_[thid] = added;
      // Each score is taken off at once: from 500, scores of 35 and 20 leave 445 for the next
      // login reply.
      balance_ -= std::atoi(added.score.c_str());
      records += Record({{"thid", std::to_string(thid)}, {"refinfo", XmlEscape(added.refinfo)},
                         {"reftoken", XmlEscape(added.reftoken)}});
    }
    return Records(records);
  }
  // The state query and the cancel name requests by thid and reftoken.
  std::string records;
  const std::size_t count = request.get_param_value_count("thid");
  for (std::size_t i = 0; i < count; ++i) {
    // Text that is not a number becomes 0, which is never given out because numbering starts at
    // 1001.
    const int thid = std::atoi(request.get_param_value("thid", i).c_str());
    const std::string token = request.get_param_value("reftoken", i);
    const auto it = requests_.find(thid);
    const bool known = it != requests_.end() && it->second.reftoken == token;
    if (path == kCancelPath) {
      // The first unknown request ends the cancel with an error, but those named before it in the
      // same call are already erased.
      if (!known) return Error("求助不存在");
      requests_.erase(it);
      continue;
    }
    // An unknown request still gets a record, with state 100, an empty refinfo and the token as
    // sent, so the reply has one record for each thid asked about.
    records += Record({{"thid", std::to_string(thid)},
                       {"refinfo", known ? XmlEscape(it->second.refinfo) : ""},
                       {"reftoken", XmlEscape(token)},
                       {"state", std::to_string(known ? it->second.state : 100)}});
  }
  return Records(records);
}

}  // namespace Folivex::Test
