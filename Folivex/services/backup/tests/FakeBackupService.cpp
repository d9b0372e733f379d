/*
 * Runs a loopback HTTP server whose handlers and the test's own calls meet in one set of state
 * guarded by lock_. List, delete and upload requests go through Serve, which logs the request,
 * holds it if asked, then gives a canned answer or checks the account and acts on the stored
 * backups. Downloads go through ServeFile, which hands the server a provider that sends the bytes
 * piece by piece. The hold calls arm a wait, the handlers report through changed_ that they have
 * reached it, and Release lets them go on.
 */
#include "Folivex/services/backup/tests/FakeBackupService.h"

#include <chrono>
#include <thread>

#include <httplib.h>
#include <json/json.h>

#include "Folivex/services/backup/BackupProtocol.h"
#include "SRC/Md5.h"
#include "tests/support/WaitDeadline.h"

namespace Folivex::Test {

namespace {

std::string Md5Of(const std::string& bytes) {
  Md5Context context;
  MD5Init(context);
  MD5Update(context, bytes.data(), bytes.size());
  std::uint8_t digest[16];
  MD5Final(digest, context);
  return Md5Hex(digest);
}

std::string Reply(int code, const std::string& message) {
  Json::Value root;
  root["errno"] = code;
  root["msg"] = message;
  return Json::writeString(Json::StreamWriterBuilder(), root);
}

// The form's user id and token as the service reads them: the user id runs
// to the next field the service knows, so an "&" in it stays in it.
struct Form {
  std::string userId;
  std::string token;
  std::string fileId;
};

// Searches from the end, so earlier look-alike fields stay in the user id. In
// "user_id=a&b&file_id=7001&token=T" the token starts at 24 and the file id field at 11, giving
// user id "a&b" and file id "7001". Values are taken as sent, without percent-decoding. A body
// without the leading user id or the token gives an empty form.
Form ReadForm(const std::string& body) {
  Form form;
  const std::string userKey = "user_id=";
  const std::size_t tokenAt = body.rfind("&token=");
  if (body.rfind(userKey, 0) != 0 || tokenAt == std::string::npos) return form;
  form.token = body.substr(tokenAt + 7);
  std::size_t userEnd = tokenAt;
  if (const std::size_t fileAt = body.rfind("&file_id=", tokenAt); fileAt != std::string::npos) {
    userEnd = fileAt;
    form.fileId = body.substr(fileAt + 9, tokenAt - fileAt - 9);
  }
  form.userId = body.substr(userKey.size(), userEnd - userKey.size());
  return form;
}

}  // namespace

FakeBackupService::FakeBackupService() {
  // The three form paths share one handler, which tells them apart by the request path. All routes
  // are registered before the server starts.
  for (const char* path : {kListPath, kDeletePath, kAddPath})
    server_.PostForm(path, [this](const httplib::Request& q, const std::vector<LoopbackHttpServer::FormPart>& parts,
                                  httplib::Response& r) { Serve(q, parts, r); });
  server_.Get(std::string(kFilePath) + "/(\\d+)",
              [this](const httplib::Request& q, httplib::Response& r) { ServeFile(q, r); });
  server_.Start();
}

FakeBackupService::~FakeBackupService() {
  // Wakes held handlers first, so none sits out its wait deadline while the server is being
  // stopped.
  Release();
  server_.Stop();
}

std::string FakeBackupService::IniText() const {
  const std::string base = BaseUrl();
  return "[Quillet]\nFolivexFileList=" + base + kListPath + "\nFolivexFileDelete=" + base + kDeletePath +
         "\nFolivexBackupAdd=" + base + kAddPath + "\nBackupSalt=" + kTestSalt + "\n";
}

std::string FakeBackupService::FileUrl(std::uint32_t id) const {
  return BaseUrl() + kFilePath + "/" + std::to_string(id);
}

void FakeBackupService::SetUser(std::string userId) {
  std::lock_guard guard(lock_);
  userId_ = std::move(userId);
}

std::uint32_t FakeBackupService::AddBackup(Backup backup) {
  std::lock_guard guard(lock_);
  // An id set by the caller is overwritten; ids count up from 7001, shared with uploads.
  backup.id = nextId_++;
  backups_.push_back(std::move(backup));
  return backups_.back().id;
}

std::vector<FakeBackupService::Backup> FakeBackupService::Backups() const {
  std::lock_guard guard(lock_);
  return backups_;
}

void FakeBackupService::SetCanned(const std::string& path, Canned canned) {
  std::lock_guard guard(lock_);
  canned_[path] = std::move(canned);
}

void FakeBackupService::HoldFilesAfter(std::size_t bytes) {
  std::lock_guard guard(lock_);
  holdAfter_ = bytes;
  held_ = false;
  // Release stays in force until a hold is armed again, so the flag must be cleared here. Lists
  // and downloads share it: one Release frees both.
  released_ = false;
}

void FakeBackupService::DripFiles(int intervalMs) {
  std::lock_guard guard(lock_);
  dripMs_ = intervalMs;
}

void FakeBackupService::TruncateFilesAt(std::size_t bytes) {
  std::lock_guard guard(lock_);
  truncateAt_ = bytes;
}

void FakeBackupService::Release() {
  {
    // The flag changes under the lock so that a waiter cannot test it and then miss the
    // notification.
    std::lock_guard guard(lock_);
    released_ = true;
  }
  changed_.notify_all();
}

void FakeBackupService::HoldLists() {
  std::lock_guard guard(lock_);
  holdLists_ = true;
  released_ = false;
  listHeld_ = false;
  listHoldOver_ = false;
}

bool FakeBackupService::WaitUntilListHeld() {
  std::unique_lock guard(lock_);
  // False when the deadline passes first. The flag stays set after the hold ends, so a late call
  // still returns true.
  return changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [this] { return listHeld_; });
}

bool FakeBackupService::ListHoldOver() const {
  std::lock_guard guard(lock_);
  return listHoldOver_;
}

bool FakeBackupService::WaitUntilHeld() {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [this] { return held_; });
}

std::vector<FakeBackupService::Received> FakeBackupService::Log() const {
  std::lock_guard guard(lock_);
  return log_;
}

std::vector<FakeBackupService::Received> FakeBackupService::LogOf(const std::string& path) const {
  std::vector<Received> found;
  // Log returns a copy, so entries can be moved out of it without touching the record.
  for (Received& received : Log())
    if (received.path == path) found.push_back(std::move(received));
  return found;
}

// Takes no lock itself: the caller must hold lock_, which is not recursive.
std::string FakeBackupService::ListReply() const {
  Json::Value root;
  root["errno"] = 0;
  root["msg"] = "";
  Json::Value data(Json::arrayValue);
  for (const Backup& backup : backups_) {
    Json::Value entry;
    entry["id"] = backup.id;
    entry["name"] = backup.name;
    entry["memo"] = backup.memo;
    entry["size"] = static_cast<Json::UInt>(backup.bytes.size());
    entry["md5"] = backup.md5 ? *backup.md5 : Md5Of(backup.bytes);
    entry["date_create"] = backup.date;
    entry["url"] = backup.url ? *backup.url : FileUrl(backup.id);
    data.append(entry);
  }
  root["data"] = data;
  return Json::writeString(Json::StreamWriterBuilder(), root);
}

void FakeBackupService::Serve(const httplib::Request& request, const std::vector<LoopbackHttpServer::FormPart>& parts,
                              httplib::Response& response) {
  Received received{request.method, request.path, request.get_header_value("Content-Type"), request.body, {}};
  for (const auto& part : parts) received.parts.push_back({part.name, part.filename, part.contentType, part.content});
  std::unique_lock guard(lock_);
  // Logged before any hold or check, so a test can see held and refused requests too.
  log_.push_back(received);
  if (holdLists_ && request.path == kListPath && !released_) {
    listHeld_ = true;
    changed_.notify_all();
    // The wait gives up the lock, which Release needs. If the deadline passes, the reply goes out
    // all the same.
    changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [this] { return released_; });
    listHoldOver_ = true;
  }
  // Comes before the account check, so a canned path answers whatever the token and changes no
  // backup.
  if (auto canned = canned_.find(request.path); canned != canned_.end()) {
    response.status = canned->second.status;
    response.set_content(canned->second.body, canned->second.type);
    return;
  }
  // Uses the salt that IniText hands out, so a client configured from it arrives at the same
  // token.
  const std::string expected = MakeBackupToken(userId_, kTestSalt);
  if (request.path == kAddPath) {
    std::map<std::string, std::string> fields;
    std::string file;
    for (const Part& part : received.parts) {
      if (part.name == "folfile")
        file = part.content;
      else
        fields[part.name] = part.content;
    }
    // The account is checked before the digest: an upload wrong in both gets errno 1, not 2.
    if (fields["user_id"] != userId_ || fields["token"] != expected) {
      response.set_content(Reply(1, "账户验证失败"), "application/json");
    } else if (fields["md5"] != Md5Of(file)) {
      response.set_content(Reply(2, "文件校验失败"), "application/json");
    } else {
      Backup backup;
      backup.id = nextId_++;
      backup.name = fields["name"];
      backup.memo = fields["memo"];
      backup.bytes = std::move(file);
      backups_.push_back(std::move(backup));
      response.set_content(Reply(0, ""), "application/json");
    }
    return;
  }
  const Form form = ReadForm(request.body);
  if (form.userId != userId_ || form.token != expected) {
    response.set_content(Reply(1, "账户验证失败"), "application/json");
    return;
  }
  if (request.path == kListPath) {
    response.set_content(ListReply(), "application/json");
    return;
  }
  for (auto it = backups_.begin(); it != backups_.end(); ++it) {
    // Ids are compared as text, so "07001" does not match 7001.
    if (std::to_string(it->id) == form.fileId) {
      backups_.erase(it);
      response.set_content(Reply(0, ""), "application/json");
      return;
    }
  }
  response.set_content(Reply(3, "文件不存在"), "application/json");
}

void FakeBackupService::ServeFile(const httplib::Request& request, httplib::Response& response) {
  std::string bytes;
  bool found = false;
  {
    std::lock_guard guard(lock_);
    log_.push_back({request.method, request.path, {}, {}, {}});
    for (const Backup& backup : backups_)
      if (std::to_string(backup.id) == request.matches[1].str()) {
        // Copied under the lock, so a download goes on unharmed if the backup is deleted
        // meanwhile.
        bytes = backup.bytes;
        found = true;
      }
  }
  if (!found) {
    response.status = 404;
    return;
  }
  // Must be read before the capture below moves the bytes away.
  const std::size_t length = bytes.size();
  response.set_content_provider(
      length, "application/octet-stream",
      [this, bytes = std::move(bytes)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        std::unique_lock guard(lock_);
        std::size_t end = bytes.size();
        // Returning false ends the transfer short of the declared length.
        if (truncateAt_ && offset >= *truncateAt_) return false;
        if (truncateAt_) end = std::min(end, *truncateAt_);
        // With 100 bytes held after 10, the call at offset 0 is cut to 10 bytes; the one at offset
        // 10 waits, then sends the other 90. The settings are read anew on each call, so a change
        // takes effect in mid-download.
        if (holdAfter_ && !released_) {
          if (offset >= *holdAfter_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(guard, Folivex::Test::WaitDeadline(), [this] { return released_; });
            if (!released_) return false;
          } else {
            end = std::min(end, *holdAfter_);
          }
        }
        const int drip = dripMs_;
        // Sleeping and writing happen unlocked, so a slow client does not block Release or other
        // requests.
        guard.unlock();
        if (drip > 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(drip));
          end = std::min(end, offset + 1);
        }
        // Sends at most 64 KiB per call; the server calls again from the new offset.
        end = std::min(end, offset + 65536);
        return sink.write(bytes.data() + offset, end - offset);
      });
}

}  // namespace Folivex::Test
