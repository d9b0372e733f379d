#pragma once
// The cloud backup service's protocol: the account token, the bodies of the
// list and delete requests, the reading of the service's JSON replies and
// the entries of a list reply. The service parses exactly these bodies, so
// their fields, order and encoding stay as the service expects them, even
// where a form would usually be percent-encoded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

// The salt the service mixes into the token: "folivexcfg.ini" [Quillet]
// BackupSalt, else the built-in one.
std::string GetBackupSalt();

// 32 lower-case hexadecimal digits: MD5 of the user id followed by the salt,
// in the locale's encoding (UTF-8 here); empty for an empty user id.
std::string MakeBackupToken(const std::string& userId, const std::string& salt);
std::string MakeBackupToken(const std::string& userId);

// The form bodies, values as they stand (the service reads them unencoded).
std::string MakeBackupListBody(const std::string& userId, const std::string& token);
std::string MakeBackupDeleteBody(const std::string& userId, std::uint32_t fileId, const std::string& token);

struct BackupEntry {
  std::uint32_t id = 0;
  std::string name;
  std::uint64_t size = 0;
  std::string md5;
  std::string date;
  std::string url;
  std::string memo;
};

struct BackupReply {
  enum class Status { Success, ServiceFailure, FormatFailure };
  Status status = Status::FormatFailure;
  // A service failure's "服务器返回信息：%s".
  std::string text;
  // A success's entries (list replies only; empty for the others).
  std::vector<BackupEntry> entries;
};

// Reads a reply of any of the exchanges. Never throws: an `errno` that is
// not a non-negative 32-bit integer, a boolean or null, or a reply that is
// no JSON object, is a format failure.
BackupReply ReadBackupReply(std::string_view bytes);

// A reply's bytes as UTF-8 text: converted from the charset its header
// names, else taken as they came; nullopt, with why in `failure`, when they
// are no text of that charset (names read from them would show blank).
std::optional<std::string> BackupReplyText(std::string bytes, const std::string& charset, std::string& failure);

// The entries of a list reply's `data`: nothing when it is no array;
// elements that are no objects are skipped; members of the wrong kind read
// as empty (texts) or 0 (numbers that are negative or over 32 bits).
std::vector<BackupEntry> ReadBackupEntries(const Json::Value& data);

// "%d 字节", "%.1f KB", "%.1f M", "%.1f G".
std::string FormatFileSize(std::uint64_t size);

// "服务器返回信息：%s"
std::string BackupServiceText(const std::string& message);
