#pragma once
// The full-text request service's replies as the client reads them: the XML
// reply of a login, submission, state query or cancel, and the name of a
// delivered file. Both come from the network and are read with suspicion: an
// XML reply is parsed without network, DTD or external entities and only up
// to kMaxXmlReplyBytes; a file name only ever yields an extension of a known
// kind, never a path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The state codes of a request as the service and the program use them.
enum AppealState : int {
  kAppealWaiting = 0,     // 未应助
  kAppealTaken = 1,       // 已领取
  kAppealDelivered = 2,   // 已应助
  kAppealExpired = 3,     // 已过期
  kAppealDownloaded = 10, // 已下载: set by the program, never by the service
  kAppealGone = 100,      // the service no longer has the request
};

struct AppealReplyItem {
  int thid = 0;           // the service's id of the request
  std::int32_t liid = 0;  // the literature record the request was made for
  std::string reftoken;   // the service's token of the request
  int state = kAppealWaiting;
  bool operator==(const AppealReplyItem&) const = default;
};

// What a login reply tells of the account.
struct AppealAccountInfo {
  int balance = 0;
  int lockedPoints = 0;
  int minChineseScore = 20;
  int minEnglishScore = 120;
  bool operator==(const AppealAccountInfo&) const = default;
};

// A reply of 1 MiB is far beyond what a page of 50 requests needs.
inline constexpr std::size_t kMaxXmlReplyBytes = std::size_t{1} << 20;
// The root element of every XML answer of the service.
inline constexpr const char* kAppealReplyRoot = "root";

struct AppealXmlReply {
  enum class Status { Ok, NotXml, ServiceError };
  Status status = Status::NotXml;
  std::string errorText;  // the service's errMsg, for ServiceError
  AppealAccountInfo account;
  std::vector<AppealReplyItem> items;
};

// Reads one XML reply (trailing zero bytes dropped). The account values come
// from the first record, the items from every record in document order.
AppealXmlReply ReadAppealXmlReply(std::string_view bytes);

// The record id of a `refinfo` ("<database id>:<LIID>"): the whole number
// after the first ":", 0 when there is none or it is no positive 32-bit
// number.
std::int32_t ParseAppealRefInfo(std::string_view refinfo);

// The extension (with its dot, in lower case) a delivered file is stored
// under: the one `filename=` of the Content-Disposition names when it is a
// plain extension of a known full-text kind, else ".pdf" when the bytes begin
// with "%PDF", else ".dat".
std::string AppealFileExtension(std::string_view contentDisposition, std::string_view firstBytes);
