#pragma once
// An XML node handed through an interface that takes IUnknown
// (ISearchSetting::Load and Save): the receiver asks for IXmlNodeObject and
// reads or appends to the node it holds.

#include "Platform/ComObject.h"
#include "SRC/DomNode.h"

struct IXmlNodeObject : IUnknown {
  static constexpr IID kIID = GuidLiteral("{7D4E2B19-5A63-4F0C-8B1E-3C9A6D2F4E87}");
  virtual CDomNode GetNode() = 0;
};

class CXmlNodeObject final : public CComObjectRoot<IXmlNodeObject> {
 public:
  explicit CXmlNodeObject(CDomNode node) : node_(std::move(node)) {}
  CDomNode GetNode() override { return node_; }

 private:
  CDomNode node_;
};

// The node an IUnknown hands over; empty for null or another object.
inline CDomNode XmlNodeOf(IUnknown* object) {
  CComPtr<IXmlNodeObject> holder;
  if (!object || FAILED(object->QueryInterface(&holder))) return {};
  return holder->GetNode();
}
