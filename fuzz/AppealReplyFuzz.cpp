// Replies of the full-text request service: whatever arrives gives either
// items and account values or a refusal, and an error text only with the
// service's errMsg.
#include <cstdint>
#include <string_view>

#include "Folivex/services/appeal/AppealReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const AppealXmlReply reply = ReadAppealXmlReply(bytes);
  if (reply.status != AppealXmlReply::Status::Ok && !reply.items.empty()) __builtin_trap();
  for (const AppealReplyItem& item : reply.items)
    if (item.liid < 0) __builtin_trap();
  ParseAppealRefInfo(bytes);
  return 0;
}
