#pragma once
// What the user reads when a transfer fails: one Chinese text for each kind
// of failure the HTTP client meets, from libcurl's result codes and from the
// client's own bounds. Every caller shows these texts (through the last
// error text); the trace log keeps libcurl's own English text beside them.

#include <string>

// The client's own bounds and the splits of codes that stand for more than
// one kind (a time-out, a header line libcurl refuses as "out of memory").
inline constexpr char kDownloadTooLargeText[] = "下载的数据超过了允许的大小";
inline constexpr char kDownloadTooSlowText[] = "下载速度过慢，已停止下载";
inline constexpr char kDownloadDeadlineText[] = "下载用时超过了允许的时间，已停止下载";
inline constexpr char kDownloadConnectTimeoutText[] = "连接服务器超时";
inline constexpr char kDownloadStalledText[] = "等待服务器的数据超时";
inline constexpr char kDownloadBodyStalledText[] = "服务器中途停止发送数据，下载的数据不完整";
inline constexpr char kDownloadHeaderTooLongText[] = "服务器返回的头信息过长";
inline constexpr char kDownloadNotHttpText[] = "服务器的应答不是HTTP应答，无法识别";
inline constexpr char kDownloadAbortedText[] = "用户中止下载";

// A transfer's failure text said of an upload: the texts above speak of a
// download ("下载的数据不完整"), where an upload's user sent the data.
std::string UploadFailureText(const std::string& downloadText);
// An upload whose data went whole but whose answer was cut short.
inline constexpr char kUploadReplyCutText[] = "数据已全部上传，但服务器的应答不完整，连接已断开";

// The text for one of libcurl's result codes (a CURLcode); a code without a
// text of its own gets a general one that names it. Empty for success.
std::string DownloadErrorText(int curlCode);
