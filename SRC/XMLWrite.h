#pragma once
// A forward-only XML writer: the caller starts a document on a stream, opens
// and closes elements, adds attributes and text, and ends the document; no
// tree is built. Names, attribute values and texts have their control
// characters blanked (XML cannot carry them) and markup characters escaped.
//
//   CXMLWrite writer;
//   CXMLAttrib attrs;
//   writer.Create();
//   attrs.Create();
//   writer.StartDocument(stream, "UTF-8");
//   attrs.Clear();
//   attrs.AddAttribute("id", "7");
//   writer.StartElement("Record", &attrs);
//   writer.Characters(title);
//   writer.EndElement();
//   writer.EndDocument();
//
// The element, attribute and text operations throw CComError: E_POINTER
// before Create or outside a started document, E_INVALIDARG for a name that
// is not an XML name (after blanking, so a control character makes it one
// no longer) or an attribute named twice in one list, E_FAIL when the writer
// fails or EndElement finds no open element. Used by one thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libxml/xmlwriter.h>

#include "Platform/ComPtr.h"
#include "Platform/IStream.h"

class CXMLAttrib {
 public:
  CXMLAttrib() = default;
  virtual ~CXMLAttrib() = default;

  // Starts an empty list.
  bool Create();
  void AddAttribute(std::string_view name, std::string_view value);
  // A null value is written as an empty one.
  void AddAttribute(std::string_view name, const char* value);
  // Empties the list, so that one list serves element after element.
  void Clear();

  const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return attributes_; }

 private:
  bool created_ = false;
  std::vector<std::pair<std::string, std::string>> attributes_;
};

class CXMLWrite {
 public:
  CXMLWrite() = default;
  virtual ~CXMLWrite();
  CXMLWrite(const CXMLWrite&) = delete;
  CXMLWrite& operator=(const CXMLWrite&) = delete;

  bool Create();
  // Empties the stream and writes the declaration for `encoding` into it;
  // the document then replaces whatever the stream held. False on failure.
  bool StartDocument(IStream* stream, const char* encoding);
  // Writes the start tag with the list's attributes (none for null) and
  // remembers the name for EndElement.
  void StartElement(std::string_view name, const CXMLAttrib* attributes = nullptr);
  void EndElement();
  // An element without content; no name is remembered.
  void WriteElement(std::string_view name, const CXMLAttrib* attributes = nullptr);
  void Characters(std::string_view text);
  // Pushes what was written so far into the stream. False on failure.
  bool Flush();
  // Closes the document, flushes it into the stream and lets go of the
  // stream. False on failure.
  bool EndDocument();

  size_t GetOpenElementCount() const { return names_.size(); }

 private:
  xmlTextWriterPtr Writer() const;
  void WriteStartTag(std::string_view name, const CXMLAttrib* attributes);
  void ReleaseWriter();

  bool created_ = false;
  xmlTextWriterPtr writer_ = nullptr;
  CComPtr<IStream> stream_;
  std::vector<std::string> names_;
};
