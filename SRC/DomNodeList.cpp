/*
 * Wraps a stored pointer in a node sharing the list's tree.
 */
#include "SRC/DomNodeList.h"

CDomNode CDomNodeList::GetItem(long index) const {
  if (index < 0 || index >= GetLength()) return {};
  return CDomNode(tree_, nodes_[static_cast<size_t>(index)]);
}
