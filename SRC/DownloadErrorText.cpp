/*
 * Turns a libcurl result code into the Chinese sentence the user sees, and rewords a download
 * sentence for an upload. Codes are looked up in one fixed table, and a code outside it gets a
 * general sentence carrying its number.
 */
#include "SRC/DownloadErrorText.h"

#include <curl/curl.h>

#include <map>
#include <string_view>

std::string UploadFailureText(const std::string& downloadText) {
  static constexpr std::string_view kDownload = "下载";
  static constexpr std::string_view kUpload = "上传";
  std::string text = downloadText;
  // Positions count bytes, and both words take six in UTF-8. After a hit at 0 the search resumes
  // at 6, behind the inserted word, so replaced text is not scanned again.
  for (std::size_t at = text.find(kDownload); at != std::string::npos; at = text.find(kDownload, at + kUpload.size()))
    text.replace(at, kDownload.size(), kUpload);
  return text;
}

std::string DownloadErrorText(int curlCode) {
  // Built on the first call and kept until the program ends. The values point to literals and
  // constants, so nothing has to be freed.
  static const std::map<int, const char*> kTexts = {
      {CURLE_UNSUPPORTED_PROTOCOL, "不支持的网络地址（只能访问http和https地址）"},
      {CURLE_URL_MALFORMAT, "网络地址的格式不正确"},
      {CURLE_COULDNT_RESOLVE_PROXY, "无法解析代理服务器的地址"},
      {CURLE_COULDNT_RESOLVE_HOST, "无法解析服务器的地址，请检查网络连接"},
      {CURLE_COULDNT_CONNECT, "无法连接到服务器"},
      {CURLE_WEIRD_SERVER_REPLY, "服务器的应答无法识别"},
      {CURLE_PARTIAL_FILE, "下载的数据不完整，连接已断开"},
      {CURLE_WRITE_ERROR, "无法保存下载的数据"},
      {CURLE_OUT_OF_MEMORY, "内存不足，无法完成下载"},
      {CURLE_OPERATION_TIMEDOUT, kDownloadConnectTimeoutText},
      {CURLE_RANGE_ERROR, "服务器不支持续传"},
      {CURLE_ABORTED_BY_CALLBACK, kDownloadAbortedText},
      {CURLE_TOO_MANY_REDIRECTS, "服务器转向的次数过多"},
      {CURLE_GOT_NOTHING, "服务器没有返回任何数据"},
      {CURLE_SEND_ERROR, "发送数据失败，连接已断开"},
      {CURLE_RECV_ERROR, "接收数据失败，连接已断开"},
      {CURLE_SSL_CONNECT_ERROR, "无法与服务器建立安全连接"},
      {CURLE_PEER_FAILED_VERIFICATION, "服务器的安全证书不受信任"},
      {CURLE_SSL_CERTPROBLEM, "无法使用本地的证书"},
      {CURLE_SSL_CACERT_BADFILE, "无法读取受信任的证书"},
      {CURLE_FILESIZE_EXCEEDED, kDownloadTooLargeText},
      {CURLE_BAD_CONTENT_ENCODING, "无法解码下载的数据"},
      {CURLE_PROXY, "代理服务器拒绝了连接"},
  };
  if (curlCode == CURLE_OK)
    return {};
  if (const auto found = kTexts.find(curlCode); found != kTexts.end())
    return found->second;
  // Code 92, for example, has no entry and gives "网络错误（错误码92）".
  return "网络错误（错误码" + std::to_string(curlCode) + "）";
}
