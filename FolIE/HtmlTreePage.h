#pragma once
// CHtmlTreePage: IHtmlPage over a node list that a reader filled (the
// parsed page, the serialised page of the browser). The walk and the
// selection walk are the same for every source.

#include "FolIE/IHtmlPage.h"

#include <string>
#include <vector>

class CHtmlTreePage : public IHtmlPage {
 public:
  const std::string& Location() const override { return location_; }
  const std::string& Title() const override { return title_; }
  const std::string& Charset() const override { return charset_; }
  void Walk(IHtmlWalkSink& sink) const override;
  bool WalkSelection(IHtmlWalkSink& sink) const override;
  const HtmlNode* Parent(const HtmlNode& node) const override;
  std::vector<const HtmlNode*> ChildElements(const HtmlNode& node) const override;
  const std::string& SelectionText() const override { return selectionText_; }
  const std::string& InnerText() const override { return innerText_; }

  const std::vector<HtmlNode>& Nodes() const { return nodes_; }

 protected:
  // Appends a node as the last child of `parent` (-1: a top-level node)
  // and returns its index.
  int Append(int parent, HtmlNode node);
  // The text a user reads: text runs outside the elements that arrive as
  // one event, with a line break before each block element.
  std::string CollectText() const;

  std::vector<HtmlNode> nodes_;
  std::string location_;
  std::string title_;
  std::string charset_;
  std::string selectionText_;
  std::string innerText_;

 private:
  enum class Step { Text, Enter, Exit, NoScope, Marker };
  // Visits the nodes from `from` on in document order, each element's end
  // included, until `visit` returns false or the document ends. Elements
  // open before `from` are left by Exit steps when the walk passes their end.
  template <class Visit>
  void WalkFrom(int from, Visit visit) const;
  void Deliver(int index, Step step, IHtmlWalkSink& sink) const;
  int Find(HtmlNode::Kind kind) const;
  int FindBody() const;
};
