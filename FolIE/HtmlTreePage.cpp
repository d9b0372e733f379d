/*
 * Keeps a page as one flat vector of nodes linked by index and replays it as a stream of events,
 * whole or cut down to the selection. A reader fills the vector through Append; the other methods
 * here only read it. WalkFrom is the one traversal: it turns the links into steps, Deliver turns
 * steps into sink calls, and Walk, WalkSelection and CollectText differ in the visitor they pass.
 * Node pointers handed out point into the vector, so appending has to be finished before they are
 * taken.
 */
#include "FolIE/HtmlTreePage.h"

#include <algorithm>

// Two characters match when they differ at most in bit 0x20, so "HREF" finds "href". With
// duplicate names the first one wins; null means the attribute is absent, which differs from
// present but empty.
const std::string* HtmlNode::Attribute(std::string_view name) const {
  for (const auto& [attributeName, value] : attributes)
    if (attributeName.size() == name.size() &&
        std::equal(name.begin(), name.end(), attributeName.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20) && ((a ^ b) & ~0x20) == 0; }))
      return &value;
  return nullptr;
}

// The parent must already be in the list, and children must be appended in document order, because
// each one goes behind the current last child. Links already set on the passed node are
// overwritten.
int CHtmlTreePage::Append(int parent, HtmlNode node) {
  const int index = static_cast<int>(nodes_.size());
  node.parent = parent;
  node.firstChild = node.lastChild = node.next = -1;
  int previous = -1;
  if (parent >= 0) {
    previous = nodes_[parent].lastChild;
    if (previous < 0) nodes_[parent].firstChild = index;
    nodes_[parent].lastChild = index;
  } else if (index > 0) {
    // Top-level nodes chain behind the last top-level node.
    for (previous = 0; nodes_[previous].next >= 0;) previous = nodes_[previous].next;
  }
  nodes_.push_back(std::move(node));
  if (previous >= 0) nodes_[previous].next = index;
  return index;
}

template <class Visit>
void CHtmlTreePage::WalkFrom(int from, Visit visit) const {
  int index = from;
  while (index >= 0) {
    const HtmlNode& node = nodes_[index];
    bool descend = false;
    switch (node.kind) {
      case HtmlNode::Kind::Text:
        if (!visit(index, Step::Text)) return;
        break;
      case HtmlNode::Kind::Comment:
        if (!visit(index, Step::NoScope)) return;
        break;
      case HtmlNode::Kind::SelectionStart:
      case HtmlNode::Kind::SelectionEnd:
        if (!visit(index, Step::Marker)) return;
        break;
      case HtmlNode::Kind::Element:
        if (IsHtmlSingleEventTag(node.tag)) {
          if (!visit(index, Step::Enter)) return;
        } else if (IsHtmlVoidTag(node.tag)) {
          if (!visit(index, Step::NoScope)) return;
        } else {
          if (!visit(index, Step::Enter)) return;
          // An element without children gets its Exit here, since the climb below sends Exit only
          // to the parents of the node it starts from.
          if (node.firstChild >= 0)
            descend = true;
          else if (!visit(index, Step::Exit))
            return;
        }
        break;
    }
    if (descend) {
      index = node.firstChild;
      continue;
    }
    // Past this node: on to its next sibling, leaving every element whose
    // last child it was.
    int at = index;
    // With HTML(0) > BODY(1) > P(2) > text(3), the text has no next sibling, so the climb sends
    // Exit for 2, 1 and 0 and reaches -1, which ends the walk.
    while (at >= 0 && nodes_[at].next < 0) {
      at = nodes_[at].parent;
      if (at >= 0 && !visit(at, Step::Exit)) return;
    }
    index = at >= 0 ? nodes_[at].next : -1;
  }
}

void CHtmlTreePage::Deliver(int index, Step step, IHtmlWalkSink& sink) const {
  const HtmlNode& node = nodes_[index];
  switch (step) {
    case Step::Text: sink.OnText(node.text); break;
    case Step::Enter: sink.OnElement(node, HtmlEvent::Enter); break;
    case Step::Exit: sink.OnElement(node, HtmlEvent::Exit); break;
    case Step::NoScope: sink.OnElement(node, HtmlEvent::NoScope); break;
    case Step::Marker: break;
  }
}

void CHtmlTreePage::Walk(IHtmlWalkSink& sink) const {
  if (nodes_.empty()) return;
  WalkFrom(0, [&](int index, Step step) {
    Deliver(index, step, sink);
    return true;
  });
}

int CHtmlTreePage::Find(HtmlNode::Kind kind) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].kind == kind) return static_cast<int>(i);
  return -1;
}

int CHtmlTreePage::FindBody() const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].kind == HtmlNode::Kind::Element && nodes_[i].tag == "BODY") return static_cast<int>(i);
  return -1;
}

bool CHtmlTreePage::WalkSelection(IHtmlWalkSink& sink) const {
  const int start = Find(HtmlNode::Kind::SelectionStart);
  const int end = Find(HtmlNode::Kind::SelectionEnd);
  const int body = FindBody();
  if (nodes_.empty()) return false;

  // Up to and with the BODY start.
  if (body >= 0)
    WalkFrom(0, [&](int index, Step step) {
      Deliver(index, step, sink);
      return !(index == body && step == Step::Enter);
    });

  const bool selected = start >= 0 && end >= 0;
  if (selected) {
    std::vector<int> enclosing;
    // Collected from the inside out and delivered in reverse. For a start marker in P inside DIV
    // inside BODY the list is P, DIV and the sink gets Enter for DIV, then P. BODY is left out
    // because its start has already been delivered; without a BODY the chain runs up to the
    // top-level element.
    for (int at = nodes_[start].parent; at >= 0 && at != body; at = nodes_[at].parent) enclosing.push_back(at);
    for (auto it = enclosing.rbegin(); it != enclosing.rend(); ++it) sink.OnElement(nodes_[*it], HtmlEvent::Enter);
    WalkFrom(start, [&](int index, Step step) {
      if (index == end) return false;
      // A walk that runs past the body without meeting the end marker came
      // from a page whose markers are out of order: stop at the body.
      if (index == body) return false;
      Deliver(index, step, sink);
      return true;
    });
    // Closes what is still open at the end marker. If the selection runs from one P to the next
    // within a DIV, the walk itself has closed the first P, and this loop closes the second P and
    // the DIV.
    for (int at = nodes_[end].parent; at >= 0 && at != body; at = nodes_[at].parent)
      sink.OnElement(nodes_[at], HtmlEvent::Exit);
  }

  // From the BODY end on.
  if (body >= 0) {
    // The walk starts over at the first node and stays silent until the BODY's Exit, which is
    // itself the first event delivered.
    bool after = false;
    WalkFrom(0, [&](int index, Step step) {
      if (index == body && step == Step::Exit) after = true;
      if (after) Deliver(index, step, sink);
      return true;
    });
  }
  return selected;
}

std::string CHtmlTreePage::CollectText() const {
  std::string text;
  if (nodes_.empty()) return text;
  WalkFrom(0, [&](int index, Step step) {
    const HtmlNode& node = nodes_[index];
    if (step == Step::Text) {
      text += node.text;
    } else if ((step == Step::Enter || step == Step::NoScope) && node.kind == HtmlNode::Kind::Element &&
               (IsHtmlBlockTag(node.tag) || node.tag == "BR") && !text.empty() && text.back() != '\n') {
      // The break is added only after text that does not already end in one, so nested blocks give
      // a single break: "a", DIV, P, "b" becomes "a\r\nb".
      text += "\r\n";
    }
    return true;
  });
  return text;
}

const HtmlNode* CHtmlTreePage::Parent(const HtmlNode& node) const {
  return node.parent >= 0 ? &nodes_[node.parent] : nullptr;
}

// Follows the links instead of a walk, so it also reaches the children of an OBJECT, which a walk
// passes over.
std::vector<const HtmlNode*> CHtmlTreePage::ChildElements(const HtmlNode& node) const {
  std::vector<const HtmlNode*> children;
  for (int at = node.firstChild; at >= 0; at = nodes_[at].next)
    if (nodes_[at].kind == HtmlNode::Kind::Element) children.push_back(&nodes_[at]);
  return children;
}
