// Replies of the cloud backup service: whatever arrives is a success, a
// service failure with its text, or a format failure; it never throws, and
// only a success carries entries.
#include <cstdint>
#include <string_view>

#include "Folivex/services/backup/BackupProtocol.h"
#include "Platform/TextCodec.h"

#include <iterator>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The reply's text by a charset its header may name, taken from the
  // input's length so that the bytes stay whole replies; what it gives is
  // UTF-8, or there is a reason.
  static constexpr const char* kCharsets[] = {"", "GBK", "utf-8", "big5", "no-such-charset", "UTF-16LE"};
  std::string failure;
  const std::optional<std::string> text =
      BackupReplyText(std::string(bytes), kCharsets[size % std::size(kCharsets)], failure);
  if (text ? !Platform::IsValidUtf8(*text) : failure.empty()) __builtin_trap();
  if (text) ReadBackupReply(*text);
  const BackupReply reply = ReadBackupReply(bytes);
  if (reply.status != BackupReply::Status::Success && !reply.entries.empty()) __builtin_trap();
  if (reply.status == BackupReply::Status::ServiceFailure && reply.text.rfind("服务器返回信息：", 0) != 0)
    __builtin_trap();
  if (reply.status != BackupReply::Status::ServiceFailure && !reply.text.empty()) __builtin_trap();
  return 0;
}
