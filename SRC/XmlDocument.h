#pragma once
// The program's own small XML files ("userconfig.xml", "UseHabit.xml", the
// journal list) are kept through this thin layer over TinyXML: a document that
// loads, parses and saves a tree, and an element handle with a path query.
//
// Paths are element names separated by "/"; a step may test one attribute, as
// in "TipWnd/TAB_LI/Item[name='OpenDB']". Leading, trailing and doubled
// slashes are ignored and blanks around a step are trimmed. A value is
// delimited by single quotes only and cannot hold "']" or "/". Each step takes
// the first matching child and never backtracks.
//
// All text is UTF-8. A file declared in another encoding (GB2312 and GBK
// files of older versions) is converted to UTF-8 when it is loaded and is
// written back as UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

#include <tinyxml.h>

// A handle to one element of a tree owned by a CXmlDocument. The null handle
// is what every lookup returns when it finds nothing; operations on it do
// nothing and return empty or null results. Copies refer to the same element;
// the handle becomes invalid when its document is destroyed.
class CElement {
 public:
  CElement() = default;
  explicit CElement(TiXmlElement* node) : node_(node) {}

  bool IsNull() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  TiXmlElement* GetNode() const { return node_; }

  std::string GetName() const;

  // Empty when the attribute is absent.
  std::string GetAttribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value);

  // 0 on success, 1 when the attribute is absent, 2 when its text does not
  // begin with a decimal number ("12px" reads as 12).
  int QueryIntAttribute(std::string_view name, int* value) const;

  // The text of the first child when that child is text, else empty.
  std::string GetText() const;
  // Replaces every child by one text node.
  void SetText(std::string_view text);

  CElement GetChild(std::string_view name) const;
  CElement GetFirstChild() const;
  CElement GetNextSibling() const;
  // Null when the parent is the document itself.
  CElement GetParent() const;

  // Appends a new last child.
  CElement AddChild(std::string_view name);
  // Appends a chain of new elements, one per step, each below the one before,
  // and returns the innermost; nothing is looked up.
  CElement AddPath(std::string_view path);

  // False when `child` is not a child of this element.
  bool RemoveChild(CElement child);
  void RemoveAllChildren();

  // The path query below this element; an empty path gives the element.
  CElement SelectElement(std::string_view path) const;

 private:
  TiXmlElement* node_ = nullptr;
};

class CXmlDocument {
 public:
  CXmlDocument() = default;
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;

  // Remembers the path first, even when loading fails, so that a caller can
  // build a new tree and Save() it there.
  bool Load(const std::filesystem::path& path);
  // Parses UTF-8 text; the remembered path is not touched.
  bool LoadXml(std::string_view text);
  // The journal service's replies arrive as UTF-8 bytes: the same parse.
  bool ParseUtf8(std::string_view text) { return LoadXml(text); }

  // Writes the whole tree, replacing a read-only file as well. The file is
  // written beside the target and renamed over it, so a failure leaves the
  // old file whole.
  bool SaveAs(const std::filesystem::path& path) const;
  bool Save() const { return SaveAs(path_); }

  const std::filesystem::path& GetPath() const { return path_; }

  CElement GetRoot() const;
  // Call only on an empty tree.
  CElement CreateRoot(std::string_view name);

  // The path query below the root; the path does not name the root.
  CElement SelectElement(std::string_view path) const;

  // The path's first step stands for the root and is not compared with it.
  // Missing elements along the path are created; on a tree with a root a
  // path of one step gives null. The document is not saved.
  CElement GetOrCreateElement(std::string_view path);

 private:
  TiXmlDocument doc_;
  std::filesystem::path path_;
};
