#include "Folivex/onlinesearch/journal/ArticleListPage.h"

#include "Folivex/recordview/pages/XsltFileCache.h"
#include "Platform/MemoryStream.h"
#include "SRC/StreamHelper.h"
#include "SRC/TraceLog.h"
#include "SRC/WebPagePolicy.h"
#include "SRC/XmlFault.h"
#include "SRC/XmlHelper.h"

namespace {

std::string RootAttribute(xmlDocPtr doc, const char* name) {
  const xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlChar* value = root ? xmlGetProp(root, BAD_CAST name) : nullptr;
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

}  // namespace

std::optional<ArticleListPage> RenderArticleList(std::string_view reply, std::string* fault) {
  if (std::optional<std::string> refused = ReplyDocumentFault(reply, "LiteraturelList", "文章列表")) {
    TRACE_LOG(TraceLevel::Warning, "期刊文章列表: %s", refused->c_str());
    if (fault) *fault = std::move(*refused);
    return std::nullopt;
  }
  const XmlDocPtr doc = ReadXmlText(reply);
  if (!doc) return std::nullopt;
  ArticleListPage page;
  page.pubdate = RootAttribute(doc.get(), "pubdate");
  page.quilletUrl = RootAttribute(doc.get(), "quilleturl");

  CComPtr<CMemoryStream> input = CMemoryStream::Create(std::vector<std::uint8_t>(reply.begin(), reply.end()));
  CComPtr<IStream> output;
  CXsltFileCache& cache = CXsltFileCache::Instance();
  const CXsltFileCache::Params params{{"ProgramPagePolicy", CWebPagePolicy::ProgramPages().ContentSecurityPolicy()}};
  if (FAILED(cache.Transform(kArticleListSheet, input.Get(), output, nullptr, params))) {
    TRACE_LOG(TraceLevel::Warning, "期刊文章列表无法显示: %s", cache.GetLastErrorText().c_str());
    return std::nullopt;
  }
  CStreamHelper reader(output.Get());
  const std::uint64_t size = reader.GetSize();
  page.html.resize(static_cast<std::size_t>(size));
  reader.Seek(0, STREAM_SEEK_SET);
  if (size > 0) reader.Read(page.html.data(), static_cast<ULONG>(size));
  return page;
}
