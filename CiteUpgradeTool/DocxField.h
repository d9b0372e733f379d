#pragma once
// CDocxField: one field of a document's main story, read and changed in the
// markup itself (no word processor runs here). A complex field is the run of
// its begin mark, its code in instruction texts, an optional separate mark
// with the result, and its end mark; a simple field is one element that holds
// its code as an attribute and its result inside.
//
// A field object stays valid until the next field of its document is deleted
// or turned from simple into complex; the collection is read again then.

#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "CiteUpgradeTool/IDocFields.h"

// The nodes of one field, as the scan of the main story found them.
struct DocxFieldNodes {
  xmlNodePtr begin = nullptr;  // complex: the begin mark
  xmlNodePtr end = nullptr;    // complex: the end mark
  xmlNodePtr simple = nullptr; // simple: the field element
  // Complex: the field's own instruction texts, in order.
  std::vector<xmlNodePtr> instructions;
};

class CDocxField : public IDocField {
 public:
  // `changed` is called after every change; with true when the document's
  // fields must be found again.
  using ChangeNotice = void (*)(void* owner, bool structure);
  CDocxField(DocxFieldNodes nodes, ChangeNotice notice, void* owner)
      : nodes_(std::move(nodes)), notice_(notice), owner_(owner) {}

  int Type() const override;
  std::string GetCodeText() const override;
  void SetCodeText(std::string_view text) override;
  // Writes the text as UTF-16LE, base64-encoded, into the begin mark's data
  // element. A simple field becomes a complex one that keeps its result.
  void SetData(std::string_view text) override;
  void Delete() override;

 private:
  void MakeComplex(std::string_view data);

  DocxFieldNodes nodes_;
  ChangeNotice notice_;
  void* owner_;
};

// The markup's names, in the namespace of the document's main story.
namespace Wml {
bool Is(xmlNodePtr node, const char* localName);
// The value of a w: attribute; empty when absent.
std::string Attribute(xmlNodePtr node, const char* localName);
// The element's own text (its descendants' texts joined).
std::string Text(xmlNodePtr node);
}  // namespace Wml
