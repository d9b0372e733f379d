#pragma once
// The base of every page handler of the "folivex" scheme and the handler of
// plain files: a request names a file of the Xslt folder by its path, and
// the handler answers with its bytes. A handler lives for one request.
//
//   CWebDisposalBase handler(std::move(request));
//   CComPtr<IStream> page;
//   std::string mimeType;
//   if (handler.Run(page, mimeType)) ... hand page to the browser ...
//
// Process either leaves a response (and, when it knows it, its MIME type),
// answers with an error page through ShowError, or returns false when there
// is no page at all.

#include <cstdarg>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Folivex/recordview/pages/DisposalRequest.h"
#include "Platform/ComPtr.h"
#include "Platform/IStream.h"

class CWebDisposalBase {
 public:
  explicit CWebDisposalBase(std::unique_ptr<CDisposalRequest> request);
  virtual ~CWebDisposalBase();
  CWebDisposalBase(const CWebDisposalBase&) = delete;
  CWebDisposalBase& operator=(const CWebDisposalBase&) = delete;

  // Runs Process. A failure thrown inside it becomes the error page, its
  // text shown as it is. True hands the response over.
  bool Run(CComPtr<IStream>& response, std::string& mimeType);

  // The file UrlPath names in the Xslt folder. A path that leaves the folder
  // (".." after decoding, "\", a link pointing out) or names no readable
  // file gives the page "无法打开文件：%s[%s]".
  virtual bool Process(std::string& mimeType);

  bool ShowError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The plain page: the message as UTF-8 text, or "No error information!"
  // without a format.
  virtual bool ShowErrorV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  const CDisposalRequest& Request() const { return *request_; }

  // The file a plain-file request names, or nullopt when its path leaves the
  // folder. Links are followed before the check.
  static std::optional<std::filesystem::path> ResolveXsltFile(const std::filesystem::path& folder,
                                                              std::string_view urlPath);

 protected:
  static std::string FormatMessage(const char* format, va_list args);
  void SetResponse(CComPtr<IStream> response, std::string mimeType);

  CComPtr<IStream> m_response;
  std::string m_mimeType;

 private:
  std::unique_ptr<CDisposalRequest> request_;
};

// The MIME type of a file by its extension; empty when unknown, so that the
// browser decides from the content. HTML and text of the Xslt folder are
// UTF-8, as the program ships them; `withCharset` false leaves the charset to
// the document (saved web pages).
std::string MimeTypeForFile(std::string_view fileName, bool withCharset);
