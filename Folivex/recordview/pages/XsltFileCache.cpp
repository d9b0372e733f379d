/*
 * Compiles XSLT style sheets with libxslt, keeps them by name and runs them over XML read from a
 * stream, giving back the page's bytes and MIME type. Transform asks LoadTemplate for the sheet,
 * parses the input, and builds a fresh context that carries the shared security rules, the
 * extension functions and the parameters. A failure on that path leaves its text in lastError_.
 * Instance creates the single cache held by Holder and Free destroys it, so sheet pointers must
 * not outlive a call to Free.
 */
#include "Folivex/recordview/pages/XsltFileCache.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include <libxml/HTMLtree.h>
#include <libxslt/extensions.h>
#include <libxslt/extra.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltutils.h>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/XsltExternal.h"
#include "Platform/MemoryStream.h"
#include "SRC/TraceLog.h"
#include "SRC/XmlHelper.h"

namespace {

// A function-local static gives Instance and Free the same pointer, which one may empty and the
// other fill again.
std::unique_ptr<CXsltFileCache>& Holder() {
  static std::unique_ptr<CXsltFileCache> cache;
  return cache;
}

// Serves only as the map key. The file is opened under the name as given, so where file names are
// case-sensitive the first request must use the file's own spelling.
std::string Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Sheets report their problems through the last error text; libxslt's own
// messages would only clutter the program's standard error.
void IgnoreXsltMessage(void*, const char*, ...) {}

std::string ReadRest(IStream* stream) {
  std::string bytes;
  char block[16384];
  for (;;) {
    ULONG read = 0;
    // A short read is not the end of the stream; only a read of zero bytes or a failure stops the
    // loop.
    if (FAILED(stream->Read(block, sizeof block, &read)) || read == 0) break;
    bytes.append(block, read);
  }
  return bytes;
}

struct SecurityPrefsDeleter {
  void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};
struct TransformContextDeleter {
  void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};

// A sheet's document() may read the files beside it (the Xslt folder and
// below), nothing else of the user's disk.
int ReadOnlyBesideTheSheet(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* value) {
  // libxslt takes 0 as a refusal, so a request whose sheet or path is unknown is denied.
  if (!context || !context->style || !context->style->doc || !context->style->doc->URL || !value) return 0;
  namespace fs = std::filesystem;
  auto pathOf = [](std::string text) {
    if (text.starts_with("file://")) text.erase(0, 7);
    std::error_code error;
    // Resolves ".." and symbolic links before the comparison, so "Xslt/../other.xml" counts as
    // outside the folder. The weak form also accepts a file that does not exist.
    const fs::path path = fs::weakly_canonical(fs::path(text), error);
    return error ? fs::path() : path;
  };
  const fs::path folder = pathOf(reinterpret_cast<const char*>(context->style->doc->URL)).parent_path();
  const fs::path file = pathOf(value);
  if (folder.empty() || file.empty()) return 0;
  // Compares whole path components, not characters: for the folder "/a/Xslt" the file
  // "/a/Xslt2/x.xml" differs at the second name and is refused, though the string begins the same.
  const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return end == folder.end() ? 1 : 0;
}

// One set for all transformations: the sheets are the program's own, but
// the documents they render hold outside text, and no rendering needs to
// write files or reach the network.
xsltSecurityPrefsPtr SecurityPrefs() {
  // Built once and kept, because a transform context only borrows the pointer and does not free
  // it.
  static const std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter> prefs = [] {
    xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
      xsltSetSecurityPrefs(p, option, xsltSecurityForbid);
    xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_FILE, ReadOnlyBesideTheSheet);
    return std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter>(p);
  }();
  return prefs.get();
}

std::string MimeTypeOf(xsltStylesheetPtr sheet, xmlDocPtr result) {
  const xmlChar* method = nullptr;
  const xmlChar* encoding = nullptr;
  const xmlChar* mediaType = nullptr;
  // The macro also looks through the imported sheets, so an xsl:output that stands only in an
  // import still counts.
  XSLT_GET_IMPORT_PTR(method, sheet, method);
  XSLT_GET_IMPORT_PTR(encoding, sheet, encoding);
  XSLT_GET_IMPORT_PTR(mediaType, sheet, mediaType);
  const std::string charset = encoding ? reinterpret_cast<const char*>(encoding) : "utf-8";
  std::string type;
  // A declared media type wins, then the output method. With neither, the kind of result document
  // decides, since libxslt picks HTML itself for a result rooted in "html". Method "html" without
  // an encoding gives "text/html; charset=utf-8".
  if (mediaType)
    type = reinterpret_cast<const char*>(mediaType);
  else if (method ? xmlStrEqual(method, BAD_CAST "html") : result->type == XML_HTML_DOCUMENT_NODE)
    type = "text/html";
  else if (method && xmlStrEqual(method, BAD_CAST "text"))
    type = "text/plain";
  else
    type = "text/xml";
  return type + "; charset=" + charset;
}

}  // namespace

CXsltFileCache& CXsltFileCache::Instance() {
  auto& cache = Holder();
  // The constructor is private, so std::make_unique could not call it.
  if (!cache) cache.reset(new CXsltFileCache());
  return *cache;
}

void CXsltFileCache::Free() { Holder().reset(); }

CXsltFileCache::CXsltFileCache() {
  // These registrations are global to libxslt, so they run once per process even when the cache is
  // freed and created again.
  static const bool registered = [] {
    // Sheets written for the other platform's processor build node sets
    // from result fragments with msxsl:node-set.
    xsltRegisterExtModuleFunction(BAD_CAST "node-set", BAD_CAST "urn:schemas-microsoft-com:xslt",
                                  xsltFunctionNodeSet);
    xsltSetGenericErrorFunc(nullptr, IgnoreXsltMessage);
    return true;
  }();
  static_cast<void>(registered);
}

CXsltFileCache::~CXsltFileCache() {
  for (auto& [name, sheet] : templates_) xsltFreeStylesheet(sheet);
}

xsltStylesheetPtr CXsltFileCache::LoadTemplate(std::string_view name) {
  const std::string key = Key(name);
  // Only sheets that compiled are stored. A failed name is tried from disk again at the next
  // request.
  if (const auto it = templates_.find(key); it != templates_.end()) return it->second;

  const std::filesystem::path path = GetXsltFolder() / std::string(name);
  XmlDocPtr document = ReadXmlFile(path);
  if (!document) {
    lastError_ = "加载XSL“" + path.string() + "”文件错误";
    return nullptr;
  }
  // Ownership of the document moves only on success. If parsing fails, `document` still holds it
  // and frees it on return.
  xsltStylesheetPtr sheet = xsltParseStylesheetDoc(document.get());
  if (sheet) {
    static_cast<void>(document.release());  // the sheet owns it now
    // libxslt hands back sheets with errors it could step over (an unknown
    // instruction); they would render a different page than written.
    if (sheet->errors > 0) {
      // Frees the document as well, which was released to the sheet above.
      xsltFreeStylesheet(sheet);
      sheet = nullptr;
    }
  }
  if (!sheet) {
    TraceLogPrintf(TraceLogLocation{"XsltExternal", 277, "CXsltFileCache::LoadTemplate", TraceLevel::Error},
                   "Msxml3.dll版本过低，设置XSLTemplate对象的stylesheet时发生异常。");
    lastError_ = "无法创建CLSID_XSLTemplate";
    return nullptr;
  }
  templates_.emplace(key, sheet);
  return sheet;
}

HRESULT CXsltFileCache::Transform(std::string_view name, IStream* xml, CComPtr<IStream>& response,
                                  std::string* mimeType, const Params& params) {
  // Cleared first so the text describes this call only. When LoadTemplate fails it has set its own
  // reason, which the next return leaves in place.
  lastError_.clear();
  xsltStylesheetPtr sheet = LoadTemplate(name);
  if (!sheet) return E_FAIL;
  const std::string failed = "转换XSL“" + std::string(name) + "”失败";
  // A null stream takes the same way out as XML that does not parse.
  XmlDocPtr input = xml ? ReadXmlText(ReadRest(xml)) : nullptr;
  if (!input) {
    lastError_ = failed;
    return E_FAIL;
  }

  // Declared after `input` so that it is destroyed first; the context refers to that document.
  std::unique_ptr<xsltTransformContext, TransformContextDeleter> context(
      xsltNewTransformContext(sheet, input.get()));
  if (!context) {
    lastError_ = failed;
    return E_FAIL;
  }
  // The rules, the error function and the extension functions belong to this context and must be
  // in place before the sheet runs.
  xsltSetCtxtSecurityPrefs(SecurityPrefs(), context.get());
  xsltSetTransformErrorFunc(context.get(), nullptr, IgnoreXsltMessage);
  CXsltExternal::RegisterFunctions(context.get());
  // The quoting call does not evaluate the value as XPath, so "1+1" reaches the sheet as those
  // three characters, and quotes in a value do no harm.
  for (const auto& [param, value] : params)
    xsltQuoteOneUserParam(context.get(), BAD_CAST param.c_str(), BAD_CAST value.c_str());

  XmlDocPtr result(xsltApplyStylesheetUser(sheet, input.get(), nullptr, nullptr, nullptr, context.get()));
  // A sheet stopped by xsl:message with terminate="yes" can still leave a partial result, so the
  // state is checked as well as the pointer.
  if (!result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED) {
    lastError_ = failed;
    return E_FAIL;
  }
  xmlChar* bytes = nullptr;
  int length = 0;
  if (xsltSaveResultToString(&bytes, &length, result.get(), sheet) != 0) {
    lastError_ = failed;
    return E_FAIL;
  }
  // Copies the bytes so that libxml2's buffer can be freed at once. An empty result gives length 0
  // and so an empty page, still with S_OK.
  std::vector<std::uint8_t> page(bytes, bytes + length);
  xmlFree(bytes);
  response = CMemoryStream::Create(std::move(page)).Get();
  if (mimeType) *mimeType = MimeTypeOf(sheet, result.get());
  return S_OK;
}
