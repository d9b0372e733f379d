#include "SRC/MultipartBody.h"

#include <fstream>
#include <iterator>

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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      body.unreadableFile = path;
      break;
    }
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
      body.unreadableFile = path;
      break;
    }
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
