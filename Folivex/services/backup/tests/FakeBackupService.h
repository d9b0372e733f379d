#pragma once
// A cloud backup service on 127.0.0.1 for the tests: it keeps the backups
// it was sent, answers the list, delete and upload as the real service
// does, serves the backup files, and records every request. A test can
// answer a path with given bytes, hold the file downloads until it
// releases them, or have them drip.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

namespace Folivex::Test {

class FakeBackupService {
 public:
  struct Part {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
  };
  struct Received {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;         // a form body as sent
    std::vector<Part> parts;  // a multipart body's parts
  };
  struct Backup {
    std::uint32_t id = 0;
    std::string name;
    std::string memo;
    std::string bytes;
    std::string date = "2026-12-01 10:00:00";
    // The list's md5 and url; empty: the file's own digest and address.
    std::optional<std::string> md5 = std::nullopt;
    std::optional<std::string> url = std::nullopt;
  };
  struct Canned {
    int status = 200;
    std::string body;
    std::string type = "application/json";
  };

  FakeBackupService();
  ~FakeBackupService();

  std::string BaseUrl() const { return server_.BaseUrl(); }
  int Port() const { return server_.Port(); }
  // The "folivexcfg.ini" lines that point the backup keys here, with the
  // test salt.
  std::string IniText() const;
  std::string FileUrl(std::uint32_t id) const;

  // The account the list and delete accept (by its token); others get an
  // errno of 1.
  void SetUser(std::string userId);
  std::uint32_t AddBackup(Backup backup);
  std::vector<Backup> Backups() const;

  void SetCanned(const std::string& path, Canned canned);
  // A file download sends this many bytes, then waits for Release (or the
  // tests' wait deadline).
  void HoldFilesAfter(std::size_t bytes);
  // A file download sends a byte every `interval` ms.
  void DripFiles(int intervalMs);
  // A file download declares its whole length but sends only this many bytes.
  void TruncateFilesAt(std::size_t bytes);
  // The list replies wait for Release (HoldLists) and say when one waits
  // and when its wait is over.
  void HoldLists();
  bool WaitUntilListHeld();
  bool ListHoldOver() const;
  void Release();
  // True once a held download has sent its first bytes and is waiting.
  bool WaitUntilHeld();

  std::vector<Received> Log() const;
  std::vector<Received> LogOf(const std::string& path) const;

  static constexpr const char* kListPath = "/backup/list";
  static constexpr const char* kDeletePath = "/backup/delete";
  static constexpr const char* kAddPath = "/backup/add";
  static constexpr const char* kFilePath = "/backup/file";
  static constexpr const char* kTestSalt = "@quill-tests";

 private:
  void Serve(const httplib::Request& request, const std::vector<LoopbackHttpServer::FormPart>& parts,
             httplib::Response& response);
  void ServeFile(const httplib::Request& request, httplib::Response& response);
  std::string ListReply() const;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::string userId_ = "reader";
  std::uint32_t nextId_ = 7001;
  std::vector<Backup> backups_;
  std::map<std::string, Canned> canned_;
  std::optional<std::size_t> holdAfter_;
  bool held_ = false;
  bool listHoldOver_ = false;
  bool holdLists_ = false;
  bool listHeld_ = false;
  bool released_ = false;
  int dripMs_ = 0;
  std::optional<std::size_t> truncateAt_;
  std::vector<Received> log_;
  LoopbackHttpServer server_;
};

}  // namespace Folivex::Test
