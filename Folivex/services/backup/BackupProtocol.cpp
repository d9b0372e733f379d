#include "Folivex/services/backup/BackupProtocol.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include <json/json.h>

#include "Platform/TextCodec.h"
#include "SRC/IniFile.h"
#include "SRC/Md5.h"

namespace {

// Agreed with the service; an installation that runs another service names
// its salt in "folivexcfg.ini".
constexpr char kBuiltInSalt[] = "@quill-store";

// Deeper replies are no replies of this service; the limit keeps the
// parser's recursion short.
constexpr int kMaxJsonDepth = 64;

std::string TextMember(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  return value.isString() ? value.asString() : std::string();
}

std::uint32_t NumberMember(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  return value.isUInt() ? value.asUInt() : 0;
}

// A file's size may pass 4 GiB.
std::uint64_t SizeMember(const Json::Value& object, const char* name) {
  const Json::Value& value = object[name];
  return value.isUInt64() ? value.asUInt64() : 0;
}

}  // namespace

std::string GetBackupSalt() {
  CIniFile file("folivexcfg.ini", false, "Quillet");
  std::string salt;
  if (file.ReadString(file.GetDefaultSection(), "BackupSalt", salt) == 0) return kBuiltInSalt;
  return salt;
}

std::string MakeBackupToken(const std::string& userId, const std::string& salt) {
  if (userId.empty()) return {};
  const std::string text = userId + salt;
  Md5Context context;
  MD5Init(context);
  MD5Update(context, text.data(), text.size());
  std::uint8_t digest[16];
  MD5Final(digest, context);
  return Md5Hex(digest);
}

std::string MakeBackupToken(const std::string& userId) { return MakeBackupToken(userId, GetBackupSalt()); }

std::string MakeBackupListBody(const std::string& userId, const std::string& token) {
  return "user_id=" + userId + "&token=" + token;
}

std::string MakeBackupDeleteBody(const std::string& userId, std::uint32_t fileId, const std::string& token) {
  // The id as the list gave it; ids above 2^31 stay positive.
  return "user_id=" + userId + "&file_id=" + std::to_string(fileId) + "&token=" + token;
}

std::string BackupServiceText(const std::string& message) { return "服务器返回信息：" + message; }

std::optional<std::string> BackupReplyText(std::string bytes, const std::string& charset, std::string& failure) {
  std::string name;
  for (const char c : charset)
    if (c != ' ' && c != '\t') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty() && name != "utf-8" && name != "utf8") {
    if (std::optional<std::string> text = Platform::ToUtf8(bytes, name.c_str())) return text;
    failure = "服务器返回的信息不是它所称的字符集“" + charset + "”的文本，无法识别";
    return std::nullopt;
  }
  if (!Platform::IsValidUtf8(bytes)) {
    failure = "服务器返回的信息不是UTF-8文本，无法识别";
    return std::nullopt;
  }
  return bytes;
}

BackupReply ReadBackupReply(std::string_view bytes) {
  BackupReply reply;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  builder["stackLimit"] = kMaxJsonDepth;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors)) return reply;
  } catch (const std::exception&) {
    // JsonCpp throws for nesting beyond its limit.
    return reply;
  }
  if (!root.isObject()) return reply;
  const Json::Value& code = root["errno"];
  bool failed = false;
  if (code.isNull()) {
    failed = false;
  } else if (code.isBool()) {
    failed = code.asBool();
  } else if (code.isUInt()) {
    failed = code.asUInt() != 0;
  } else {
    return reply;
  }
  if (failed) {
    reply.status = BackupReply::Status::ServiceFailure;
    reply.text = BackupServiceText(TextMember(root, "msg"));
    return reply;
  }
  reply.status = BackupReply::Status::Success;
  reply.entries = ReadBackupEntries(root["data"]);
  return reply;
}

std::vector<BackupEntry> ReadBackupEntries(const Json::Value& data) {
  std::vector<BackupEntry> entries;
  if (!data.isArray()) return entries;
  for (const Json::Value& element : data) {
    if (!element.isObject()) continue;
    BackupEntry entry;
    entry.id = NumberMember(element, "id");
    entry.name = TextMember(element, "name");
    entry.size = SizeMember(element, "size");
    entry.md5 = TextMember(element, "md5");
    entry.date = TextMember(element, "date_create");
    entry.url = TextMember(element, "url");
    entry.memo = TextMember(element, "memo");
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string FormatFileSize(std::uint64_t size) {
  char text[64];
  if (size < 1024)
    std::snprintf(text, sizeof text, "%llu 字节", static_cast<unsigned long long>(size));
  else if (size < 1048576)
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(size) / 1024);
  else if (size < 1073741824)
    std::snprintf(text, sizeof text, "%.1f M", static_cast<double>(size) / 1048576);
  else
    std::snprintf(text, sizeof text, "%.1f G", static_cast<double>(size) / 1073741824);
  return text;
}
