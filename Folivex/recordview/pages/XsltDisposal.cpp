/*
 * Renders an XML stream through a style sheet into the response, with two fallbacks. Render tries
 * the requested sheet, then the error sheet on a document made by WriteErrorXml, then plain text.
 * ShowErrorV overrides the base's version, so exceptions caught by Run and errors reported by a
 * handler take the same route. Positions matter: a stream is rewound after each write or copy,
 * before it is transformed.
 */
#include "Folivex/recordview/pages/XsltDisposal.h"

#include <system_error>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/SaveStreamToFile.h"
#include "Folivex/recordview/pages/XsltFileCache.h"
#include "Platform/MemoryStream.h"
#include "SRC/WebPagePolicy.h"
#include "SRC/XMLWrite.h"

namespace {

// The copies go only into a folder someone made on purpose.
void CopyToTemp(IStream* stream, std::string_view name, const char* extension) {
  // The extension is added to the full sheet name, giving for example "ShowError.xslt.xml". A
  // missing folder, or an error while looking for it, skips the copy silently.
  const std::filesystem::path folder = GetXsltFolder() / "Temp";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return;
  SaveStreamToFile(stream, folder / (std::string(name) + extension));
}

}  // namespace

bool CXsltDisposal::Render(std::string_view name, IStream* xml) {
  CXsltFileCache& cache = CXsltFileCache::Instance();
  CopyToTemp(xml, name, ".xml");
  xml->Seek(0, STREAM_SEEK_SET, nullptr);

  // Each sheet's policy meta takes the kind of page it makes.
  const CXsltFileCache::Params policies{
      {"ProgramPagePolicy", CWebPagePolicy::ProgramPages().ContentSecurityPolicy()},
      {"OutsidePagePolicy", CWebPagePolicy::OutsidePages().ContentSecurityPolicy()}};
  std::string sheet(name);
  CComPtr<IStream> page;
  std::string mimeType;
  if (FAILED(cache.Transform(sheet, xml, page, &mimeType, policies))) {
    // Taken before the second Transform, so the plain-text fallback reports the original failure
    // and not that of the error sheet.
    const std::string message = cache.GetLastErrorText();
    // An error page whose own sheet failed would only fail the same way.
    bool shown = false;
    if (sheet != kErrorSheet) {
      // Reuses the caller's stream, so its original document is gone after a failed rendering. The
      // ".xml" copy made above still holds it.
      WriteErrorXml(message, xml);
      xml->Seek(0, STREAM_SEEK_SET, nullptr);
      sheet = kErrorSheet;
      shown = SUCCEEDED(cache.Transform(sheet, xml, page, &mimeType, policies));
    }
    if (!shown) {
      page = CMemoryStream::Create(std::vector<std::uint8_t>(message.begin(), message.end())).Get();
      mimeType = "text/plain; charset=utf-8";
    }
  }
  // `sheet` is the error sheet by now if the first attempt failed, so the copy does not pass for a
  // page of the requested sheet.
  CopyToTemp(page, sheet, ".html");
  SetResponse(page, mimeType);
  return true;
}

bool CXsltDisposal::ShowErrorV(const char* format, va_list args) {
  const std::string message = format ? FormatMessage(format, args) : "No error information!";
  CComPtr<IStream> xml(CMemoryStream::Create().Get());
  WriteErrorXml(message, xml);
  return Render(kErrorSheet, xml);
}

// Leaves the stream where writing ended; a caller has to rewind it before reading.
void CXsltDisposal::WriteErrorXml(const std::string& message, IStream* stream) const {
  CXMLWrite writer;
  CXMLAttrib attributes;
  writer.Create();
  attributes.Create();
  writer.StartDocument(stream, "UTF-8");
  writer.StartElement("ROOT");
  attributes.AddAttribute("URL", Request().Url);
  writer.StartElement("ERROR", &attributes);
  writer.Characters(message);
  writer.EndElement();
  writer.EndElement();
  writer.EndDocument();
}
