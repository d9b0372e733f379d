// The name a site gives a file its page offers: whatever the header's
// bytes, it is read without fault, and the name made of it (or of any
// bytes) is one plain folder entry, within the limit, that the chooser
// takes as it is.
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/TextCodec.h"
#include "SRC/DownloadFileName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ContentDisposition read = ReadContentDisposition(bytes);
  if (read.filename.find('/') != std::string::npos && !read.slashInName) __builtin_trap();
  for (const std::string& suggested : {read.filename, std::string(bytes)}) {
    const std::string name = CleanDownloadName(suggested);
    if (name.empty() || name.size() > kMaxDownloadNameBytes) __builtin_trap();
    if (name.find_first_of("/\\") != std::string::npos) __builtin_trap();
    if (name.front() == '.' || name.front() == ' ' || name.back() == '.' || name.back() == ' ') __builtin_trap();
    for (const char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
    if (!Platform::IsValidUtf8(name)) __builtin_trap();
    if (!DownloadNameRefusal(name).empty()) __builtin_trap();
  }
  return 0;
}
