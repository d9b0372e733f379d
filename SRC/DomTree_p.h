#pragma once
// The tree behind a CDomDocument and every node and list taken from it. The
// wrappers share it, so a node stays valid while any wrapper refers to it,
// as a counted DOM node does, even after its document wrapper is gone.
//
// Nodes made but never linked, and nodes removed from the tree, are kept
// aside rather than freed: a CDomNode may still hold one. They are freed
// with the tree unless they were linked again in the meantime. No libxml2
// call may free a node of the tree behind the tree's back (replacing a
// content, adding an attribute of a name the element has): such nodes are
// detached first.

#include <algorithm>
#include <memory>
#include <vector>

#include <libxml/tree.h>

#include "SRC/XmlHelper.h"

struct DomTree {
  // Without an encoding of its own libxml2 writes every non-ASCII character
  // of an attribute as a character reference; the program's text is UTF-8.
  explicit DomTree(XmlDocPtr d) : doc(std::move(d)) {
    if (doc && !doc->encoding) doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
  }
  DomTree(const DomTree&) = delete;
  DomTree& operator=(const DomTree&) = delete;

  ~DomTree() {
    // Which nodes are still loose is decided before any is freed: freeing a
    // loose node frees the loose nodes linked below it.
    // A node detached twice is listed twice.
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : loose)
      if (!node->parent) roots.push_back(node);
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (xmlNodePtr node : roots) xmlFreeNode(node);
  }

  // Unlinks the node and keeps it for the tree's end.
  void Detach(xmlNodePtr node) {
    xmlUnlinkNode(node);
    loose.push_back(node);
  }

  // Detaches every child of the node. libxml2 frees the children of an
  // element or attribute whose content it replaces; a CDomNode may hold one.
  void DetachChildren(xmlNodePtr node) {
    while (xmlNodePtr child = node->children) Detach(child);
  }

  XmlDocPtr doc;
  std::vector<xmlNodePtr> loose;
};
