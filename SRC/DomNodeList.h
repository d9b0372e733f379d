#pragma once
// CDomNodeList: the nodes a query selected, or a node's children, in
// document order, as they were when the list was taken.

#include <memory>
#include <vector>

#include <libxml/tree.h>

#include "SRC/DomNode.h"

struct DomTree;

class CDomNodeList {
 public:
  CDomNodeList() = default;
  CDomNodeList(std::shared_ptr<DomTree> tree, std::vector<xmlNodePtr> nodes)
      : tree_(std::move(tree)), nodes_(std::move(nodes)) {}

  long GetLength() const { return static_cast<long>(nodes_.size()); }
  // An empty node outside 0 .. GetLength() - 1.
  CDomNode GetItem(long index) const;

 private:
  std::shared_ptr<DomTree> tree_;
  std::vector<xmlNodePtr> nodes_;
};
