/*
 * Drives libxml2's text writer, whose output reaches the caller's IStream through WriteToStream.
 * CXMLWrite::Create must precede StartDocument, which builds the writer; EndDocument, another
 * StartDocument or the destructor frees it through ReleaseWriter. Names are checked when they
 * enter a CXMLAttrib list or a start tag, so the list's names are written without a second check.
 * Element and text operations throw on failure, while the document-level ones return false.
 */
#include "SRC/XMLWrite.h"

#include "Platform/ComError.h"
#include "SRC/XmlHelper.h"

namespace {

// libxml2's writer calls return a byte count, which may be 0, or a negative number on error.
void Check(int result) {
  if (result < 0) throw CComError(E_FAIL, "The XML writer failed.");
}

int WriteToStream(void* context, const char* buffer, int length) {
  ULONG written = 0;
  const HRESULT hr = static_cast<IStream*>(context)->Write(buffer, static_cast<ULONG>(length), &written);
  // A negative return is how libxml2 learns that the write failed.
  return FAILED(hr) ? -1 : static_cast<int>(written);
}

// libxml2 calls this when it closes the output; the stream belongs to the caller and stays usable.
int KeepStreamOpen(void*) { return 0; }

// A name goes into the markup as it is: one that is not an XML name ("a b",
// "a<b", "") would make the document malformed.
std::string CheckedName(std::string_view name) {
  std::string safe = MakeXmlSafeString(name);
  if (xmlValidateName(X(safe), 0) != 0) throw CComError(E_INVALIDARG, "Not an XML name: " + safe);
  return safe;
}

}  // namespace

// ------------------------------------------------------------- CXMLAttrib

bool CXMLAttrib::Create() {
  attributes_.clear();
  created_ = true;
  return true;
}

void CXMLAttrib::AddAttribute(std::string_view name, std::string_view value) {
  if (!created_) throw CComError(E_POINTER);
  std::string checked = CheckedName(name);
  // Compared in checked form, before anything is added: a second "id" throws and leaves the list
  // as it was.
  for (const auto& attribute : attributes_)
    if (attribute.first == checked) throw CComError(E_INVALIDARG, "The attribute is in the list already: " + checked);
  attributes_.emplace_back(std::move(checked), MakeXmlSafeString(value));
}

void CXMLAttrib::AddAttribute(std::string_view name, const char* value) {
  // A string_view must not be built from a null pointer, so null is replaced first.
  AddAttribute(name, value ? std::string_view(value) : std::string_view());
}

void CXMLAttrib::Clear() {
  if (!created_) throw CComError(E_POINTER);
  attributes_.clear();
}

// -------------------------------------------------------------- CXMLWrite

CXMLWrite::~CXMLWrite() { ReleaseWriter(); }

bool CXMLWrite::Create() {
  created_ = true;
  return true;
}

bool CXMLWrite::StartDocument(IStream* stream, const char* encoding) {
  if (!created_ || !stream) return false;
  // Has to come before the stream is emptied: freeing an old writer flushes its remaining output,
  // which would otherwise land in the new document if the stream is the same.
  ReleaseWriter();
  names_.clear();
  if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr)) || FAILED(stream->SetSize(0))) return false;

  xmlCharEncodingHandlerPtr handler = encoding ? xmlFindCharEncodingHandler(encoding) : nullptr;
  if (encoding && !handler) return false;
  xmlOutputBufferPtr output = xmlOutputBufferCreateIO(WriteToStream, KeepStreamOpen, stream, handler);
  if (!output) return false;
  writer_ = xmlNewTextWriter(output);  // owns the output from here on
  if (!writer_) {
    xmlOutputBufferClose(output);
    return false;
  }
  // The output buffer holds only a raw pointer, so this reference keeps the stream alive while the
  // writer exists.
  stream_ = stream;
  if (xmlTextWriterSetIndent(writer_, 1) < 0 || xmlTextWriterSetIndentString(writer_, BAD_CAST "\t") < 0 ||
      xmlTextWriterStartDocument(writer_, nullptr, encoding, nullptr) < 0) {
    ReleaseWriter();
    return false;
  }
  return true;
}

xmlTextWriterPtr CXMLWrite::Writer() const {
  if (!writer_) throw CComError(E_POINTER, "No XML document was started.");
  return writer_;
}

void CXMLWrite::WriteStartTag(std::string_view name, const CXMLAttrib* attributes) {
  xmlTextWriterPtr writer = Writer();
  Check(xmlTextWriterStartElement(writer, X(CheckedName(name))));
  if (!attributes) return;
  for (const auto& [attrName, value] : attributes->GetAttributes())
    Check(xmlTextWriterWriteAttribute(writer, X(attrName), X(value)));
}

void CXMLWrite::StartElement(std::string_view name, const CXMLAttrib* attributes) {
  WriteStartTag(name, attributes);
  // Added last, so a start tag that throws is not counted as open.
  names_.emplace_back(name);
}

void CXMLWrite::EndElement() {
  if (names_.empty()) throw CComError(E_FAIL, "No element is open.");
  Check(xmlTextWriterEndElement(Writer()));
  names_.pop_back();
}

void CXMLWrite::WriteElement(std::string_view name, const CXMLAttrib* attributes) {
  WriteStartTag(name, attributes);
  Check(xmlTextWriterEndElement(Writer()));
}

void CXMLWrite::Characters(std::string_view text) {
  Check(xmlTextWriterWriteString(Writer(), X(MakeXmlSafeString(text))));
}

bool CXMLWrite::Flush() { return writer_ && xmlTextWriterFlush(writer_) >= 0; }

bool CXMLWrite::EndDocument() {
  if (!writer_) return false;
  // Elements still open are closed by libxml2 here; the writer is released even when this fails.
  const bool ok = xmlTextWriterEndDocument(writer_) >= 0 && xmlTextWriterFlush(writer_) >= 0;
  ReleaseWriter();
  return ok;
}

void CXMLWrite::ReleaseWriter() {
  // Freed before stream_ is let go, because this can still write buffered output to the stream.
  if (writer_) xmlFreeTextWriter(writer_);
  writer_ = nullptr;
  stream_ = nullptr;
}
