#pragma once
// CDownload: the program's one HTTP client. It fetches a URL with GET or
// POST into any IStream (memory or file), decodes gzip bodies as they
// arrive, resumes a partial file with a range request, hands back the raw
// reply headers on request, and uploads files as a multipart/form-data POST.
//
// Each user (a backup thread, a download dialog, a page import) makes its own
// object for one job on its own thread and runs one request at a time; the
// object keeps one libcurl handle, so its keep-alive connections serve the
// next request. Proxy settings come from the registered proxy source
// (ProxySettings.h), as every program of the system uses the same proxy;
// "the system's setting" is asked of the desktop for each request's address
// (SystemProxy.h).
//
// A failure returns false (a result other than 200 for the upload), writes a
// trace record and leaves its text as the object's (GetErrorText), which the
// caller shows, and as the last error text (ErrorManager::GetErrorText),
// which any other request may replace. The target
// keeps what arrived before a failure.
//
// Another thread stops a transfer by setting the stop flag (GetAbortFlag,
// or the owner's own flag given to the constructor); the transfer notices it
// within a second at most, also while it waits for data.

#include "Platform/IStream.h"
#include "SRC/ProxySettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using DownloadStopFlag = std::shared_ptr<std::atomic<bool>>;

// Called with (0, total) when a body starts, then with each run of bytes
// delivered to the target: a gzip body counts its inflated bytes, the ones
// the limit (SetMaxBodyBytes) counts too. total is the length the reply
// declared for a plain body and -1 for a gzip body or an unknown length.
using DownloadProgressProc = void (*)(std::int64_t bytes, std::int64_t total, std::uintptr_t user);

class CDownload {
 public:
  // Every wait of a request before its body (connecting, sending, waiting
  // for the reply) gives up after this long, unless the caller sets another.
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
  // A body that stays silent this long before its end (its last chunk, the
  // close, or the length it declared) fails with kDownloadBodyStalledText:
  // what arrived is a part, never a whole.
  static constexpr std::chrono::milliseconds kDefaultIdleTimeout{30000};
  // Redirects are followed this often, to http and https only.
  static constexpr long kMaxRedirects = 10;
  // Bounds for every transfer unless the caller sets its own: a body of at
  // most this many bytes as delivered (after decoding), a whole call of at
  // most this long, and no stretch of kDefaultMinSpeedTime slower than
  // kDefaultMinSpeed bytes a second. They fit an interactive request and a
  // file download; the service clients set tighter ones for their replies.
  static constexpr std::uint64_t kDefaultMaxBodyBytes = std::uint64_t{256} << 20;
  static constexpr std::chrono::milliseconds kDefaultDeadline{10 * 60 * 1000};
  static constexpr long kDefaultMinSpeed = 100;
  static constexpr std::chrono::seconds kDefaultMinSpeedTime{60};

  // With a flag, setting it stops this object's transfers (the owner's stop
  // button); without one the object makes its own.
  explicit CDownload(DownloadStopFlag abortFlag = nullptr);
  virtual ~CDownload();
  CDownload(const CDownload&) = delete;
  CDownload& operator=(const CDownload&) = delete;

  // POST when postData is given with a length above 0, else GET. Without
  // resume the target is emptied first; with resume a non-empty target asks
  // for the rest ("Range: bytes=<size>-"), a 206 reply is appended and a 200
  // reply replaces what the target held. An address that is not one, or
  // not http or https, returns false with its own text and sends nothing.
  bool DownloadToStream(const std::string& url, IStream* target, const void* postData = nullptr,
                        int postLength = 0, bool resume = false);
  // Downloads into the file. A new download goes to a temporary file in the
  // same folder that replaces the target once the transfer succeeded, so a
  // failure leaves no file behind; a resumed one appends to the existing
  // file. False without a text when the file cannot be made.
  bool DownloadToFile(const std::string& url, const std::string& path, bool resume = false);
  // Adds `headers` (CRLF-separated lines) to this and every later request of
  // the object and, on success, hands back the reply's raw headers.
  bool DownloadWithHeaders(const std::string& url, const std::string& headers, const void* postData,
                           int postLength, IStream* target, std::string& responseHeaders);
  // DownloadWithHeaders into a file, as DownloadToFile writes a new one:
  // the target appears only complete.
  bool DownloadWithHeadersToFile(const std::string& url, const std::string& headers, const void* postData,
                                 int postLength, const std::string& path);

  // Uploads the fields (in key order) and the files (in list order) as one
  // multipart/form-data POST. `reply` holds *replyLength bytes on entry; the
  // reply is stored while it fits below that capacity and *replyLength
  // receives the stored count. Returns 200 on success, 206 when the service
  // answered 206 (no reply read), 0 for a refused URL, an unreadable file or
  // another status, and libcurl's error code when the exchange failed; the
  // text of a failure is the object's (GetErrorText).
  int HttpPostMultiFile(const std::string& url, const char* headerText,
                        const std::map<std::string, std::string>& fields, const std::vector<std::string>& files,
                        char* reply, int* replyLength);

  static std::string GetHttpStatusText(int status);
  // The user's text for one of libcurl's error codes (DownloadErrorText);
  // -1 stands for the last failure of the calling thread.
  static std::string GetWinInetErrorText(long code);

  // Why this object's last request (DownloadToStream, DownloadToFile,
  // DownloadWithHeaders, HttpPostMultiFile) failed, as the last error text
  // has it; empty after a success. Unlike the last error text, no other
  // request's failure replaces it: callers show this one.
  const std::string& GetErrorText() const { return error_; }
  // What the last failure says of the server, for a caller that decides
  // whether the address deserves another try: none reached (refused, no
  // such host, an address that is no web address), none answered within the
  // time-outs (connecting, or waiting for the reply), or another failure
  // (the server answered with a refusal, or the transfer broke off).
  enum class FailureKind { kNone, kUnreachable, kNoAnswer, kOther };
  FailureKind GetFailureKind() const { return failureKind_; }
  const std::string& GetContentDisposition() const { return contentDisposition_; }
  const std::string& GetRedirectUrl() const { return redirectUrl_; }
  const std::string& GetCharset() const { return charset_; }
  const std::string& GetResponseHeaders() const { return responseHeaders_; }
  const std::string& GetExtraHeaders() const { return extraHeaders_; }

  void SetProgress(DownloadProgressProc progress, std::uintptr_t user) {
    progress_ = progress;
    progressUser_ = user;
  }
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  void SetIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }
  void SetAcceptGzip(bool accept) { acceptGzip_ = accept; }
  // Without following, a redirect ends the request as a failure and leaves
  // its target in GetRedirectUrl, for a caller that checks each host itself.
  void SetFollowRedirects(bool follow) { followRedirects_ = follow; }
  // The bounds of the next transfers (see the defaults above). Over the
  // body limit a transfer stops at once with kDownloadTooLargeText; past the
  // deadline with kDownloadDeadlineText; too slow with kDownloadTooSlowText.
  void SetMaxBodyBytes(std::uint64_t bytes) { maxBodyBytes_ = bytes; }
  void SetDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }
  void SetMinSpeed(long bytesPerSecond, std::chrono::seconds over) {
    minSpeed_ = bytesPerSecond;
    minSpeedTime_ = over;
  }
  // A file of certificates that a https server's must chain to, instead of
  // the system's (a service with an authority of its own); empty for the
  // system's.
  void SetTrustedCertificates(const std::string& path) { trustedCertificates_ = path; }
  const DownloadStopFlag& GetAbortFlag() const { return abortFlag_; }

 private:
  struct Transfer;
  bool OpenSession();
  // The proxy for `url`.
  void ApplyProxy(const ProxySettings& proxy, const std::string& url);
  // Runs one request on the handle; the options of the request are set.
  // Returns libcurl's result.
  int Perform(Transfer& transfer);
  // The user's text for a transfer that did not finish, and its trace
  // record with libcurl's own text and the URL without user part or query.
  std::string FailureText(const Transfer& transfer, int code) const;
  // Stores the text as this object's and the module's last error text.
  void Fail(const std::string& text, FailureKind kind = FailureKind::kOther);
  void ClearFailure() {
    error_.clear();
    failureKind_ = FailureKind::kNone;
  }
  // What a transfer that did not finish says of its server.
  FailureKind KindOf(const Transfer& transfer, int code) const;
  void TraceFailure(const Transfer& transfer, int code, const std::string& text, const std::string& url) const;
  // Runs `transfer` into a temporary file beside `path` that replaces it
  // once the transfer succeeded; a failure leaves no file behind.
  bool WriteFileWhenWhole(const std::string& path, const std::function<bool(IStream*)>& transfer);

  DownloadStopFlag abortFlag_;
  void* curl_ = nullptr;  // the reused easy handle, made by OpenSession
  ProxySettings proxy_;
  // The request now made goes through a proxy (ApplyProxy).
  bool proxied_ = false;

  std::string error_;
  FailureKind failureKind_ = FailureKind::kNone;
  std::string contentDisposition_;
  std::string redirectUrl_;
  std::string charset_;
  std::string extraHeaders_;
  std::string responseHeaders_;
  bool acceptGzip_ = true;
  bool followRedirects_ = true;
  DownloadProgressProc progress_ = nullptr;
  std::uintptr_t progressUser_ = 0;
  std::chrono::milliseconds timeout_ = kDefaultTimeout;
  std::chrono::milliseconds idleTimeout_ = kDefaultIdleTimeout;
  std::uint64_t maxBodyBytes_ = kDefaultMaxBodyBytes;
  std::chrono::milliseconds deadline_ = kDefaultDeadline;
  long minSpeed_ = kDefaultMinSpeed;
  std::chrono::seconds minSpeedTime_ = kDefaultMinSpeedTime;
  std::string trustedCertificates_;
};
