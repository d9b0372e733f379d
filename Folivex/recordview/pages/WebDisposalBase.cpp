/*
 * Answers a request with the bytes of a file, and gives derived handlers the frame they run in.
 * Run clears the previous result, calls the virtual Process and hands over m_response and
 * m_mimeType if a page came out. Process finds its file through ResolveXsltFile, which keeps the
 * path inside the folder. Failures go through ShowError to the virtual ShowErrorV, so a derived
 * class can change the look of error pages without touching Run.
 */
#include "Folivex/recordview/pages/WebDisposalBase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/UrlText.h"
#include "Platform/MemoryStream.h"
#include "SRC/CatchSite.h"
#include "Platform/FileBytes.h"

namespace {

// A failure text shown on the error page is cut to this many bytes, on a
// character boundary.
constexpr size_t kMaxFailureText = 256;

// Steps back while the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx). With a
// limit of 256 and a three-byte character at 255 to 257, byte 256 is a continuation, so the cut
// moves to 255 and the whole character goes.
std::string CutText(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Compares whole components, not characters, so "/a/Xslt2/x" does not count as lying within
// "/a/Xslt".
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

CWebDisposalBase::CWebDisposalBase(std::unique_ptr<CDisposalRequest> request) : request_(std::move(request)) {
  // Request() dereferences the pointer unconditionally, so a null request is replaced by a default
  // one.
  if (!request_) request_ = std::make_unique<CDisposalRequest>();
}

CWebDisposalBase::~CWebDisposalBase() = default;

bool CWebDisposalBase::Run(CComPtr<IStream>& response, std::string& mimeType) {
  m_response = nullptr;
  m_mimeType.clear();
  bool produced = false;
  std::string failure;
  try {
    // Process receives the member itself, so writing its parameter and calling SetResponse both
    // set the same string.
    produced = Process(m_mimeType);
  } catch (const CComError& error) {
    failure = FormatComErrorText(error);
  } catch (const std::exception& error) {
    failure = FormatStdExceptionMessage(error);
  }
  // The text is passed as an argument and not as the format, so a percent sign in it is printed
  // and not interpreted. The error page replaces whatever response Process had set before it
  // threw.
  if (!failure.empty()) produced = ShowError("%s", CutText(failure, kMaxFailureText).c_str());
  if (!produced || !m_response) return false;
  response = std::move(m_response);
  mimeType = m_mimeType;
  return true;
}

std::optional<std::filesystem::path> CWebDisposalBase::ResolveXsltFile(const std::filesystem::path& folder,
                                                                       std::string_view urlPath) {
  // Decoding comes before all the checks, so an encoded ".." or separator is judged in the form
  // the file system would see.
  const std::string decoded = DecodeUrlText(urlPath, false);
  if (decoded.find('\\') != std::string::npos || decoded.find('\0') != std::string::npos) return std::nullopt;
  std::filesystem::path relative;
  size_t start = 0;
  // Runs once more when start equals the size, which handles an empty path or a trailing "/".
  // Empty segments are dropped, so `relative` never becomes absolute and cannot replace the root
  // when joined: "/a//./b.css" becomes "a/b.css".
  while (start <= decoded.size()) {
    const size_t end = std::min(decoded.find('/', start), decoded.size());
    const std::string_view segment = std::string_view(decoded).substr(start, end - start);
    if (segment == "..") return std::nullopt;
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  std::error_code error;
  // Both sides are made canonical, since the folder may itself be reached through a link and the
  // comparison needs real locations. The weak form accepts a file that does not exist, which
  // leaves Process to report it as ENOENT.
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
  if (error) return std::nullopt;
  const std::filesystem::path file = std::filesystem::weakly_canonical(root / relative, error);
  if (error || !IsWithin(file, root)) return std::nullopt;
  return file;
}

bool CWebDisposalBase::Process(std::string& mimeType) {
  const std::filesystem::path& folder = GetXsltFolder();
  const std::string shown = folder.string() + "/" + DecodeUrlText(Request().UrlPath, false);
  const std::optional<std::filesystem::path> file = ResolveXsltFile(folder, Request().UrlPath);
  // Stays in force when ResolveXsltFile refuses the path, so such a request is reported as access
  // denied.
  int failure = EACCES;
  if (file) {
    std::error_code error;
    if (std::filesystem::is_regular_file(*file, error)) {
      if (const std::optional<std::string> bytes = Platform::ReadFileBytes(*file)) {
        m_response = CMemoryStream::Create({bytes->begin(), bytes->end()}).Get();
        mimeType = MimeTypeForFile(file->filename().string(), true);
        return true;
      }
      failure = errno ? errno : EIO;
    } else {
      failure = std::filesystem::is_directory(*file, error) ? EISDIR : ENOENT;
    }
  }
  return ShowError("无法打开文件：%s[%s]", shown.c_str(), std::strerror(failure));
}

bool CWebDisposalBase::ShowError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool shown = ShowErrorV(format, args);
  va_end(args);
  return shown;
}

bool CWebDisposalBase::ShowErrorV(const char* format, va_list args) {
  const std::string message = format ? FormatMessage(format, args) : "No error information!";
  SetResponse(CMemoryStream::Create(std::vector<std::uint8_t>(message.begin(), message.end())),
              "text/plain; charset=utf-8");
  // An error page counts as a produced response, so Run returns true and the request ends as a
  // success.
  return true;
}

std::string CWebDisposalBase::FormatMessage(const char* format, va_list args) {
  // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
  // leaves `args` for the second. For a length of 3 the buffer takes 4 bytes, and the closing zero
  // is cut off again afterwards.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return ToValidUtf8(text);
}

void CWebDisposalBase::SetResponse(CComPtr<IStream> response, std::string mimeType) {
  m_response = std::move(response);
  m_mimeType = std::move(mimeType);
}

std::string MimeTypeForFile(std::string_view fileName, bool withCharset) {
  // Only the part after the last dot counts: "page.v2.HTM" is looked up as "htm", while "README"
  // and "a.tar.gz" give an empty type.
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(fileName.substr(dot + 1));
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of a UTF-8 name can have.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Entry {
    const char* extension;
    const char* type;
    bool text;
  };
  static constexpr Entry kTypes[] = {
      {"htm", "text/html", true},        {"html", "text/html", true},  {"xml", "text/xml", true},
      {"xsl", "text/xml", true},         {"xslt", "text/xml", true},   {"txt", "text/plain", true},
      {"css", "text/css", true},         {"js", "text/javascript", true},
      {"png", "image/png", false},       {"gif", "image/gif", false},  {"jpg", "image/jpeg", false},
      {"jpeg", "image/jpeg", false},     {"bmp", "image/bmp", false},  {"ico", "image/x-icon", false},
      {"svg", "image/svg+xml", false},   {"webp", "image/webp", false},
  };
  for (const Entry& entry : kTypes) {
    if (extension != entry.extension) continue;
    std::string type = entry.type;
    if (entry.text && withCharset) type += "; charset=utf-8";
    return type;
  }
  return {};
}
