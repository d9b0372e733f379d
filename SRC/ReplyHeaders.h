#pragma once
// The header block of an HTTP reply, read line by line as the client gets
// them. A request may see several blocks (a redirect, a proxy's 407, an
// interim 100): each status line starts a new block, so what is kept is the
// last reply's. Every text grows as needed; nothing is cut.

#include <string>
#include <string_view>

class CReplyHeaders {
 public:
  // Takes one header line as received, with or without its CRLF. A status
  // line ("HTTP/1.1 200 OK") starts a new block; the empty line ends it.
  void AddLine(std::string_view line);
  void Clear();

  // 0 until a status line with a three-digit code was read.
  int Status() const { return status_; }
  bool Complete() const { return complete_; }
  // The whole block, status line first, each line ended by CRLF.
  const std::string& RawText() const { return raw_; }

  // -1 when absent or not a plain decimal number.
  long long ContentLength() const { return contentLength_; }
  // What follows "charset=" in Content-Type, trimmed of quotes and blanks.
  const std::string& Charset() const { return charset_; }
  const std::string& ContentDisposition() const { return disposition_; }
  const std::string& ContentEncoding() const { return encoding_; }
  const std::string& Location() const { return location_; }

 private:
  void AddField(std::string_view name, std::string_view value);

  std::string raw_;
  int status_ = 0;
  bool complete_ = false;
  long long contentLength_ = -1;
  std::string charset_;
  std::string disposition_;
  std::string encoding_;
  std::string location_;
};
