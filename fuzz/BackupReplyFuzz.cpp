// Replies of the cloud backup service: whatever arrives is a success, a
// service failure with its text, or a format failure; it never throws, and
// only a success carries entries.
#include <cstdint>
#include <string_view>

#include "Folivex/services/backup/BackupProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const BackupReply reply = ReadBackupReply(bytes);
  if (reply.status != BackupReply::Status::Success && !reply.entries.empty()) __builtin_trap();
  if (reply.status == BackupReply::Status::ServiceFailure && reply.text.rfind("服务器返回信息：", 0) != 0)
    __builtin_trap();
  if (reply.status != BackupReply::Status::ServiceFailure && !reply.text.empty()) __builtin_trap();
  return 0;
}
