#pragma once
// CDomDocument: an XML document held in memory, built or read by the code
// that exchanges XML with the online services, the data engine and the
// clipboard (request and reply documents, folder data, saved settings).
//
// Every document read here may come from outside: it is parsed without
// network access, external entities or DTDs, and with libxml2's limits on
// entity expansion (see ReadXmlText). Queries are XPath 1.0, evaluated from
// the document or from a node; a query that holds an outside value must
// quote it with XPathLiteral.
//
// Each Load or LoadXml starts from a new document. Nodes and lists taken from
// a document stay valid while they are held, even after the document object
// is gone. Used by one thread at a time.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "SRC/DomNode.h"
#include "SRC/DomNodeList.h"

struct DomTree;

class CDomDocument {
 public:
  CDomDocument() = default;
  explicit CDomDocument(std::shared_ptr<DomTree> tree) : tree_(std::move(tree)) {}

  bool IsNull() const { return tree_ == nullptr; }

  // Drops what is held and starts an empty document.
  bool Create();
  // True when the file was read and is well-formed; only then is its path
  // remembered. A failed load leaves an empty document.
  bool Load(const std::filesystem::path& path);
  // False when the text is not well-formed (an empty document is left).
  bool LoadXml(std::string_view text);

  // The last path loaded successfully.
  const std::filesystem::path& GetPath() const { return path_; }

  CDomNode GetRoot() const;
  // Empty when nothing matches or no document is held; a query that is not
  // valid XPath throws CComError.
  CDomNode SelectSingleNode(std::string_view path) const;
  CDomNodeList SelectNodes(std::string_view path) const;

  // New nodes, linked nowhere until appended.
  CDomNode CreateElement(std::string_view name) const;
  // The value is set when it is not empty.
  CDomNode CreateAttribute(std::string_view name, std::string_view value = {}) const;
  // A new element appended to the document as its root; throws CComError
  // when the document has a root already.
  CDomNode CreateRoot(std::string_view name);

 private:
  std::shared_ptr<DomTree> tree_;
  std::filesystem::path path_;
};
