#include "SRC/Download.h"

#include "SRC/DownloadErrorText.h"
#include "SRC/RedirectGuard.h"
#include "SRC/ErrorManager.h"
#include "SRC/FileStream.h"
#include "SRC/GzipDecoder.h"
#include "SRC/MultipartBody.h"
#include "SRC/ParseURL.h"
#include "SRC/ProxySettings.h"
#include "SRC/SystemProxy.h"
#include "SRC/ReplyHeaders.h"
#include "SRC/StreamHelper.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <unistd.h>

namespace {

constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1;)";
constexpr char kUploadAgent[] = "BmP2P";
constexpr char kDownloadFunction[] = "CDownload::DownloadToStream";
constexpr char kUploadFunction[] = "CDownload::HttpPostMultiFile";
// Each read hands over up to this much; a larger buffer costs memory per
// object and gains nothing measurable on loopback.
constexpr long kReceiveBuffer = 128 * 1024;
// libcurl refuses a reply whose header block grows past this many bytes.
constexpr long kLibcurlHeaderBlockBound = 300 * 1024;

// The last failure of this thread, for GetWinInetErrorText(-1).
thread_local CURLcode tLastCode = CURLE_OK;

// Why an address is not asked for at all (not an address, not http or
// https), empty when it may be; `parts` receives the parsed address.
std::string RefusalText(CParseURL& parts, const std::string& url) {
  if (!parts.Parse(url))
    return DownloadErrorText(CURLE_URL_MALFORMAT);
  if (!parts.IsWebService())
    return DownloadErrorText(CURLE_UNSUPPORTED_PROTOCOL);
  return {};
}

using Clock = std::chrono::steady_clock;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* Handle(void* curl) {
  return static_cast<CURL*>(curl);
}

void Trace(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(const char* function, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, function, TraceLevel::Error}, "%s", text);
}

std::string Format(const char* format, int value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

void Append(HeaderList& list, const std::string& line) {
  if (curl_slist* grown = curl_slist_append(list.get(), line.c_str())) {
    list.release();
    list.reset(grown);
  }
}

// Adds each non-empty line of a CRLF- or LF-separated header text.
void AppendLines(HeaderList& list, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    if (!line.empty())
      Append(list, line);
    start = end + 1;
  }
}

// Creates "<path>.<random>.part" for writing; -1 when the folder takes no
// new file.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%012llx.part", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    temporary = path + suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// Whether two addresses reach the same server: scheme, host and port.
bool SameServer(const std::string& a, const std::string& b) {
  CParseURL first, second;
  return first.Parse(a) && second.Parse(b) && first.GetServiceType() == second.GetServiceType() &&
         strcasecmp(first.GetServer().c_str(), second.GetServer().c_str()) == 0 && first.GetPort() == second.GetPort();
}

// The request's own headers less those that carry the user's credentials
// for its server, which a redirect to another server does not get (as
// libcurl leaves them out of the redirects it follows itself).
HeaderList WithoutCredentials(const curl_slist* headers) {
  HeaderList kept;
  for (const curl_slist* line = headers; line; line = line->next)
    if (strncasecmp(line->data, "Authorization:", 14) != 0 && strncasecmp(line->data, "Cookie:", 7) != 0)
      Append(kept, line->data);
  return kept;
}

}  // namespace

// One request's state, shared with libcurl's callbacks.
struct CDownload::Transfer {
  enum class Stop {
    None, Aborted, Stalled, BodyStalled, NotGzip, GzipInit, GzipData, TargetFailed, ReplyFull, TooLarge, Deadline,
    RedirectRefused
  };

  CDownload& owner;
  const char* function;
  // The request's header lines (the caller keeps them).
  const curl_slist* requestHeaders = nullptr;
  // Takes the body of a 200 or 206 reply; false when it cannot.
  std::function<bool(const std::uint8_t*, std::size_t)> bodySink;
  // Called once when the body of the final reply begins; false refuses it
  // (the stop says why).
  std::function<bool(const CReplyHeaders&)> bodyStart;

  CReplyHeaders headers;
  bool bodyStarted = false;
  Stop stop = Stop::None;
  int zlibCode = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Clock::time_point started = Clock::now();
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;

  // Where the request's redirects may go.
  RedirectGuard redirects;

  Transfer(CDownload& o, const char* f) : owner(o), function(f) {}

  // Each request of the transfer, its connection made, before it is sent.
  static int OnRequest(void* self, char* primaryIp, char*, int primaryPort, int) {
    auto& t = *static_cast<Transfer*>(self);
    if (t.owner.proxied_) {
      t.redirects.ThroughProxy();
      return CURL_PREREQFUNC_OK;
    }
    if (t.redirects.Allows(primaryIp ? primaryIp : "", primaryPort))
      return CURL_PREREQFUNC_OK;
    t.stop = Stop::RedirectRefused;
    return CURL_PREREQFUNC_ABORT;
  }

  bool Accepts() const { return headers.Status() == 200 || headers.Status() == 206; }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t length = size * count;
    t.headers.AddLine(std::string_view(data, length));
    if (t.headers.Status() / 100 != 1)
      t.bodyStarted = false;
    if (t.headers.Complete() && t.headers.Status() / 100 == 3 && !t.headers.Location().empty()) {
      char* current = nullptr;
      curl_easy_getinfo(Handle(t.owner.curl_), CURLINFO_EFFECTIVE_URL, &current);
      t.owner.redirectUrl_ = CParseURL::Resolve(current ? current : "", t.headers.Location());
    }
    return length;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t length = size * count;
    if (t.owner.abortFlag_->load()) {
      t.stop = Stop::Aborted;
      return 0;
    }
    t.lastActivity = Clock::now();
    if (!t.Accepts())
      return length;  // the body of a refusal is not the caller's data
    if (!t.bodyStarted) {
      t.bodyStarted = true;
      if (!t.bodyStart(t.headers))
        return 0;
    }
    if (!t.bodySink(reinterpret_cast<const std::uint8_t*>(data), length))
      return 0;
    return length;
  }

  static int OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& t = *static_cast<Transfer*>(self);
    if (t.owner.abortFlag_->load()) {
      t.stop = Stop::Aborted;
      return 1;
    }
    const auto now = Clock::now();
    if (now - t.started > t.owner.deadline_) {
      t.stop = Stop::Deadline;
      return 1;
    }
    if (down != t.lastDown || up != t.lastUp) {
      t.lastDown = down;
      t.lastUp = up;
      t.lastActivity = now;
      return 0;
    }
    const auto silent = now - t.lastActivity;
    // A body ends only at its own end (the last chunk, the close, the
    // length it declared): silence inside it is a stall however much
    // arrived, as is silence while connecting or waiting for the reply.
    if (t.bodyStarted && silent > t.owner.idleTimeout_) {
      t.stop = Stop::BodyStalled;
      return 1;
    }
    if (!t.bodyStarted && silent > t.owner.timeout_) {
      t.stop = Stop::Stalled;
      return 1;
    }
    return 0;
  }
};

CDownload::CDownload(DownloadStopFlag abortFlag)
    : abortFlag_(abortFlag ? std::move(abortFlag) : std::make_shared<std::atomic<bool>>(false)) {
  InitCurlOnce();
}

CDownload::~CDownload() {
  if (curl_)
    curl_easy_cleanup(Handle(curl_));
}

bool CDownload::OpenSession() {
  if (curl_)
    return true;
  proxy_ = ReadProxySettings();
  curl_ = curl_easy_init();
  if (!curl_) {
    Fail(curl_easy_strerror(CURLE_FAILED_INIT));
    return false;
  }
  return true;
}

void CDownload::ApplyProxy(const ProxySettings& proxy, const std::string& url) {
  CURL* curl = Handle(curl_);
  proxied_ = proxy.type == 2;
  if (proxy.type == 0) {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // also past proxy variables of the environment
  } else if (proxy.type == 2) {
    // ReadProxySettings checked the address and port.
    curl_easy_setopt(curl, CURLOPT_PROXY, ProxyUrl(proxy.server, proxy.port).c_str());
  } else {
    // The desktop's choice for this address, hosts it reaches directly
    // included: libcurl's own reading of the environment stays out of it.
    const std::string system = SystemProxyFor(url);
    proxied_ = !system.empty();
    curl_easy_setopt(curl, CURLOPT_PROXY, system.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  }
  // Credentials go only to a proxy in use, and only once it asks for them:
  // libcurl answers the first 407 by sending the request again with them,
  // once.
  if (proxy.type != 0 && (!proxy.userName.empty() || !proxy.password.empty())) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.userName.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  }
}

int CDownload::Perform(Transfer& transfer) {
  CURL* curl = Handle(curl_);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // In the system's setting every address gets the desktop's own answer (a
  // host it reaches directly, a proxy configuration file's choice): libcurl
  // would keep the first address's proxy through the redirects it follows,
  // so there they are followed here.
  const bool followHere = followRedirects_ && proxy_.type == 1;
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects_ && !followHere ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, minSpeed_);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(minSpeedTime_.count()));
  // The deadline is watched in OnProgress, which tells it from the other
  // time-outs; libcurl's own is a backstop behind it.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline_.count()) + 2000L);
  if (!trustedCertificates_.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCertificates_.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Transfer::OnRequest);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  transfer.started = transfer.lastActivity = Clock::now();
  CURLcode code = curl_easy_perform(curl);
  HeaderList redirectHeaders;
  for (int hop = 0; followHere && code == CURLE_OK; ++hop) {
    long status = 0;
    char* location = nullptr;
    char* current = nullptr;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &current);
    if (status / 100 != 3 || !location)
      break;
    if (hop == kMaxRedirects) {
      code = CURLE_TOO_MANY_REDIRECTS;
      break;
    }
    const std::string next = location;
    if (!redirectHeaders && !SameServer(current ? current : "", next)) {
      redirectHeaders = WithoutCredentials(transfer.requestHeaders);
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, redirectHeaders.get());
    }
    curl_easy_setopt(curl, CURLOPT_URL, next.c_str());
    // A post answered by 301, 302 or 303 is asked for again by GET, as
    // libcurl and the browsers do; 307 and 308 repeat it.
    if (status == 301 || status == 302 || status == 303)
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    ApplyProxy(proxy_, next);
    code = curl_easy_perform(curl);
  }
  if (code != CURLE_OK)
    tLastCode = code;
  return code;
}

bool CDownload::DownloadToStream(const std::string& url, IStream* target, const void* postData, int postLength,
                                 bool resume) {
  CStreamHelper stream(target);
  redirectUrl_.clear();
  ClearFailure();
  CParseURL parts;
  if (!target)
    return false;
  if (const std::string refusal = RefusalText(parts, url); !refusal.empty()) {
    Fail(refusal, FailureKind::kUnreachable);
    return false;
  }
  if (!OpenSession())
    return false;
  CURL* curl = Handle(curl_);
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, parts.GetUrl().c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
  ApplyProxy(proxy_, parts.GetUrl());

  const bool post = postData && postLength > 0;
  if (post) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postData);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postLength));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  // With resume the rest is asked for; without, the target starts empty.
  std::uint64_t resumeFrom = 0;
  if (resume) {
    resumeFrom = stream.GetSize();
    stream.Seek(0, STREAM_SEEK_END);
    if (resumeFrom != 0) {
      const std::string range = std::to_string(resumeFrom) + "-";
      curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
  } else {
    stream.Seek(0, STREAM_SEEK_SET);
    stream.SetSize(0);
  }

  HeaderList headers;
  if (acceptGzip_)
    Append(headers, "Accept-Encoding: gzip");
  Append(headers, "Content-Type: application/x-www-form-urlencoded");
  Append(headers, "Pragma: no-cache");
  Append(headers, "Expect:");
  AppendLines(headers, extraHeaders_);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  Transfer transfer(*this, kDownloadFunction);
  transfer.requestHeaders = headers.get();
  std::optional<CGzipDecoder> gzip;
  std::int64_t total = -1;
  std::uint64_t delivered = 0;
  // Every byte the target gets passes here, inflated ones included, so the
  // limit bounds what a small compressed body can become.
  auto writeTarget = [&](const std::uint8_t* data, std::size_t size) {
    if (delivered + size > maxBodyBytes_) {
      transfer.stop = Transfer::Stop::TooLarge;
      return false;
    }
    if (stream.Write(data, static_cast<ULONG>(size)) != size) {
      transfer.stop = Transfer::Stop::TargetFailed;
      return false;
    }
    delivered += size;
    if (progress_)
      progress_(static_cast<std::int64_t>(size), total, progressUser_);
    return true;
  };
  transfer.bodyStart = [&](const CReplyHeaders& reply) {
    // A server that ignored the range sends the whole body again: it
    // replaces what the target held, or the file would hold the start twice.
    if (resumeFrom != 0 && reply.Status() == 200) {
      stream.Seek(0, STREAM_SEEK_SET);
      stream.SetSize(0);
    }
    delivered = 0;
    gzip.reset();
    if (strcasecmp(reply.ContentEncoding().c_str(), "gzip") == 0) {
      gzip.emplace(writeTarget);
      total = -1;  // the inflated length is not known before the end
    } else {
      total = reply.ContentLength();
      if (total > 0 && static_cast<std::uint64_t>(total) > maxBodyBytes_) {
        transfer.stop = Transfer::Stop::TooLarge;
        return false;
      }
    }
    if (progress_)
      progress_(0, total, progressUser_);
    return true;
  };
  transfer.bodySink = [&](const std::uint8_t* data, std::size_t size) {
    if (!gzip)
      return writeTarget(data, size);
    switch (gzip->Feed(data, size)) {
      case CGzipDecoder::Result::Ok: return true;
      case CGzipDecoder::Result::NotGzip: transfer.stop = Transfer::Stop::NotGzip; return false;
      case CGzipDecoder::Result::InitFailed:
        transfer.stop = Transfer::Stop::GzipInit;
        transfer.zlibCode = gzip->ZlibCode();
        return false;
      case CGzipDecoder::Result::DataError:
        // A refusal of the sink already says why (too large, target failed).
        if (!gzip->SinkFailed())
          transfer.stop = Transfer::Stop::GzipData;
        transfer.zlibCode = gzip->ZlibCode();
        return false;
    }
    return false;
  };

  const auto code = static_cast<CURLcode>(Perform(transfer));
  std::string error;
  FailureKind kind = FailureKind::kOther;
  const bool finished = code == CURLE_OK;
  if (!finished) {
    error = FailureText(transfer, code);
    kind = KindOf(transfer, code);
    TraceFailure(transfer, code, error, url);
  } else if (transfer.headers.Status() == 0) {
    error = "查询返回状态失败";
    Trace(kDownloadFunction, "%s[%s]", error.c_str(), UrlForLog(url).c_str());
  } else if (!transfer.Accepts()) {
    error = GetHttpStatusText(transfer.headers.Status());
  } else {
    if (!transfer.bodyStarted && !transfer.bodyStart(transfer.headers))
      error = FailureText(transfer, code);
    // A gzip body that stopped before its trailer was cut short.
    if (gzip && !gzip->Finished() && transfer.headers.ContentLength() != 0) {
      error = Format("解压数据错误:%d！", Z_BUF_ERROR);
      Trace(kDownloadFunction, "%s[%s]", error.c_str(), UrlForLog(url).c_str());
    }
  }

  if (error.empty()) {
    responseHeaders_ = transfer.headers.RawText();
    charset_ = transfer.headers.Charset();
    contentDisposition_ = transfer.headers.ContentDisposition();
    return true;
  }
  Fail(error, kind);
  return false;
}

void CDownload::Fail(const std::string& text, FailureKind kind) {
  error_ = text;
  failureKind_ = kind;
  SetLastErrorText("%s", text.c_str());
}

CDownload::FailureKind CDownload::KindOf(const Transfer& transfer, int code) const {
  if (transfer.stop == Transfer::Stop::Stalled)
    return FailureKind::kNoAnswer;
  if (transfer.stop != Transfer::Stop::None)
    return FailureKind::kOther;
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FailureKind::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT: {
      // Only the connect time-out: the deadline and the minimum speed cut
      // a transfer that was answered.
      curl_off_t connected = 0;
      curl_easy_getinfo(Handle(curl_), CURLINFO_CONNECT_TIME_T, &connected);
      return connected == 0 && Clock::now() - transfer.started < deadline_ ? FailureKind::kNoAnswer
                                                                           : FailureKind::kOther;
    }
    default:
      return FailureKind::kOther;
  }
}

std::string CDownload::FailureText(const Transfer& transfer, int code) const {
  using Stop = Transfer::Stop;
  switch (transfer.stop) {
    case Stop::Aborted: return kDownloadAbortedText;
    case Stop::TooLarge: return kDownloadTooLargeText;
    case Stop::Deadline: return kDownloadDeadlineText;
    case Stop::Stalled: return kDownloadStalledText;
    case Stop::BodyStalled: return kDownloadBodyStalledText;
    case Stop::NotGzip: return "下载数据错误，非Gzip";
    case Stop::GzipInit: return Format("初始化解压错误：%d", transfer.zlibCode);
    case Stop::GzipData: return Format("解压数据错误:%d！", transfer.zlibCode);
    case Stop::TargetFailed: return DownloadErrorText(CURLE_WRITE_ERROR);
    case Stop::RedirectRefused: return kDownloadRedirectRefusedText;
    case Stop::None:
    case Stop::ReplyFull: break;
  }
  CURL* curl = Handle(curl_);
  long connectCode = 0;
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode == 407)
    return GetHttpStatusText(407);
  curl_off_t connected = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
  if (code == CURLE_OPERATION_TIMEDOUT) {
    // One code for three bounds: libcurl's backstop behind the deadline,
    // the connect time-out before anything was connected, else the minimum
    // speed.
    if (Clock::now() - transfer.started >= deadline_)
      return kDownloadDeadlineText;
    return connected == 0 ? kDownloadConnectTimeoutText : kDownloadTooSlowText;
  }
  // libcurl refuses a header line past its bound as "out of memory" and a
  // header block past its bound as a failed receive.
  if (code == CURLE_OUT_OF_MEMORY && !transfer.headers.Complete())
    return kDownloadHeaderTooLongText;
  long headerBytes = 0;
  curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headerBytes);
  if (code == CURLE_RECV_ERROR && !transfer.headers.Complete() && headerBytes >= kLibcurlHeaderBlockBound)
    return kDownloadHeaderTooLongText;
  // A peer that answered in another protocol: libcurl reads its bytes as a
  // reply older than HTTP/1.0 and refuses it as an unsupported protocol,
  // which otherwise stands for an address of another scheme.
  if (code == CURLE_UNSUPPORTED_PROTOCOL && connected > 0 && transfer.headers.Status() == 0)
    return kDownloadNotHttpText;
  return DownloadErrorText(code);
}

void CDownload::TraceFailure(const Transfer& transfer, int code, const std::string& text,
                             const std::string& url) const {
  const char* detail = transfer.errorBuffer[0] ? transfer.errorBuffer
                       : code != CURLE_OK      ? curl_easy_strerror(static_cast<CURLcode>(code))
                                               : "";
  Trace(transfer.function, "%s（%s）[%s]", text.c_str(), detail, UrlForLog(url).c_str());
}

bool CDownload::DownloadToFile(const std::string& url, const std::string& path, bool resume) {
  ClearFailure();
  // A resumed download adds to what is there; after a failure the part
  // stays for the next try.
  std::error_code sizeError;
  if (resume && std::filesystem::file_size(path, sizeError) > 0 && !sizeError) {
    const int fd = CFileStream::OpenForWriting(path);
    if (fd < 0)
      return false;
    CFileStream file(fd, path);
    return DownloadToStream(url, &file, nullptr, 0, true);
  }
  return WriteFileWhenWhole(path, [&](IStream* file) { return DownloadToStream(url, file, nullptr, 0, false); });
}

bool CDownload::DownloadWithHeadersToFile(const std::string& url, const std::string& headers, const void* postData,
                                          int postLength, const std::string& path) {
  ClearFailure();
  extraHeaders_ = headers;
  return WriteFileWhenWhole(
      path, [&](IStream* file) { return DownloadToStream(url, file, postData, postLength, false); });
}

bool CDownload::WriteFileWhenWhole(const std::string& path, const std::function<bool(IStream*)>& transfer) {
  // A temporary file beside the target (the same file system, so the rename
  // is atomic): the target appears only complete, and an earlier file of the
  // name stays until then.
  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0)
    return false;
  bool downloaded = false;
  {
    CFileStream file(fd, temporary);
    downloaded = transfer(&file);
  }
  if (downloaded && ::rename(temporary.c_str(), path.c_str()) == 0)
    return true;
  if (downloaded) {
    Fail("无法保存文件：" + path);
    Trace(kDownloadFunction, "无法保存文件：%s（%s）", path.c_str(), std::strerror(errno));
  }
  ::unlink(temporary.c_str());
  return false;
}

bool CDownload::DownloadWithHeaders(const std::string& url, const std::string& headers, const void* postData,
                                    int postLength, IStream* target, std::string& responseHeaders) {
  extraHeaders_ = headers;
  if (!DownloadToStream(url, target, postData, postLength, false))
    return false;
  responseHeaders = responseHeaders_;
  return true;
}

int CDownload::HttpPostMultiFile(const std::string& url, const char* headerText,
                                 const std::map<std::string, std::string>& fields,
                                 const std::vector<std::string>& files, char* reply, int* replyLength) {
  const int capacity = replyLength ? *replyLength : 0;
  if (replyLength)
    *replyLength = 0;
  ClearFailure();
  charset_.clear();
  CParseURL parts;
  if (const std::string refusal = RefusalText(parts, url); !refusal.empty()) {
    Fail(refusal);
    return 0;
  }
  // Every upload reads the proxy anew: a backup may run long after the
  // object was made.
  proxy_ = ReadProxySettings();
  if (!curl_ && !(curl_ = curl_easy_init())) {
    Fail(curl_easy_strerror(CURLE_FAILED_INIT));
    return CURLE_FAILED_INIT;
  }

  // A file that cannot be read fails the upload before anything is sent:
  // the service would take a backup without it for a whole one.
  const MultipartBody body = BuildMultipartBody(fields, files);
  if (!body.unreadableFile.empty()) {
    Fail("无法打开文件：" + body.unreadableFile);
    Trace(kUploadFunction, "无法打开文件：%s", body.unreadableFile.c_str());
    return 0;
  }

  CURL* curl = Handle(curl_);
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, parts.GetUrl().c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUploadAgent);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.bytes.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.bytes.size()));
  ApplyProxy(proxy_, parts.GetUrl());
  HeaderList headers;
  Append(headers, "Accept: */*");
  Append(headers, "Connection: keep-alive");
  Append(headers, std::string("Content-Type: multipart/form-data; boundary=") + kMultipartBoundary);
  Append(headers, "Pragma: no-cache");
  Append(headers, "Expect:");
  if (headerText && *headerText)
    AppendLines(headers, headerText);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  Transfer transfer(*this, kUploadFunction);
  transfer.requestHeaders = headers.get();
  int stored = 0;
  transfer.bodyStart = [](const CReplyHeaders&) { return true; };
  transfer.bodySink = [&](const std::uint8_t* data, std::size_t size) {
    if (transfer.headers.Status() != 200)
      return true;
    // The reply is kept while it stays below the capacity, room for the
    // terminator the caller may add; the rest is not read.
    const std::size_t room = capacity > stored + 1 ? static_cast<std::size_t>(capacity - stored - 1) : 0;
    const std::size_t take = std::min(room, size);
    if (take != 0 && reply)
      std::memcpy(reply + stored, data, take);
    stored += static_cast<int>(take);
    if (take < size) {
      transfer.stop = Transfer::Stop::ReplyFull;
      return false;
    }
    return true;
  };

  const auto code = static_cast<CURLcode>(Perform(transfer));
  if (replyLength)
    *replyLength = stored;
  const bool finished = code == CURLE_OK || transfer.stop == Transfer::Stop::ReplyFull;
  std::string error;
  int result = 0;
  if (!finished) {
    result = transfer.stop == Transfer::Stop::Aborted ? 0 : static_cast<int>(code);
    // A reply cut after the whole request went: the data arrived, only the
    // answer about it is missing.
    curl_off_t sent = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    const bool sentWhole = sent == static_cast<curl_off_t>(body.bytes.size()) && transfer.headers.Status() != 0;
    error = sentWhole && transfer.stop != Transfer::Stop::Aborted && code == CURLE_PARTIAL_FILE
                ? std::string(kUploadReplyCutText)
                : UploadFailureText(FailureText(transfer, code));
    TraceFailure(transfer, code, error, url);
  } else if (transfer.headers.Status() == 0) {
    error = "查询返回状态失败";
    Trace(kUploadFunction, "%s[%s]", error.c_str(), UrlForLog(url).c_str());
  } else if (transfer.headers.Status() == 200 || transfer.headers.Status() == 206) {
    result = transfer.headers.Status();
    // The answer's charset, for a caller that reads the answer as text.
    charset_ = transfer.headers.Charset();
  } else {
    error = GetHttpStatusText(transfer.headers.Status());
  }
  if (result != 200 && !error.empty())
    Fail(error);
  return result;
}

std::string CDownload::GetHttpStatusText(int status) {
  static const std::map<int, const char*> kTexts = {
      {400, "语法问题"},
      {401, "访问拒绝"},
      {402, "必须完整"},
      {403, "请求被禁止"},
      {404, "对象没有找到"},
      {405, "方法不允许"},
      {406, "客户端没有响应"},
      {407, "代理需要验证"},
      {408, "等等请求时服务器断开连接"},
      {409, "有冲突用户应该进行检查"},
      {410, "资源不可用"},
      {411, "服务器拒绝接受没有长度的请求"},
      {412, "放弃请求失败的条件"},
      {413, "请求太大"},
      {414, "请求的URI太长"},
      {415, "不支持media类型"},
      {449, "在作了适当动作后重试"},
      {500, "服务器内部错误"},
      {501, "服务器不支持请求的功能"},
      {502, "从网关收到错误应答"},
      {503, "过载"},
      {504, "等待网关时请求断开"},
      {505, "不支持http的版本"},
  };
  if (const auto found = kTexts.find(status); found != kTexts.end())
    return found->second;
  return Format("未知的HTTP返回状态：%d", status);
}

std::string CDownload::GetWinInetErrorText(long code) {
  return DownloadErrorText(code == -1 ? static_cast<int>(tLastCode) : static_cast<int>(code));
}
