#include "SRC/MultipartBody.h"
#include "Platform/FileBytes.h"


MultipartBody BuildMultipartBody(const std::map<std::string, std::string>& fields,
                                 const std::vector<std::string>& files) {
  MultipartBody body;
  const std::string boundary = kMultipartBoundary;
  for (const auto& [name, value] : fields) {
    body.bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body.bytes += value;
    body.bytes += "\r\n";
  }
  for (const std::string& path : files) {
    const std::optional<std::string> read = Platform::ReadFileBytes(path);
    if (!read) {
      body.unreadableFile = path;
      break;
    }
    const std::string& content = *read;
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    body.bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"folfile\"; filename=\"" + name +
                  "\"\r\nContent-Type: application/zip\r\n\r\n";
    body.bytes += content;
    body.bytes += "\r\n";
  }
  body.bytes += "--" + boundary + "--\r\n";
  return body;
}
