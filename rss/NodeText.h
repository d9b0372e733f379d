#pragma once
// Reading the text of nodes of feeds and OPML files, which come from
// outside. libxml2 keeps entity references unexpanded in the tree and
// expands them when a text is read; a document of repeated references can
// pass the parser's amplification checks and still expand to far more than
// it holds. These readers expand internal entities themselves, within a
// budget per text, and never an external one.
//
// Paths are those of XmlHelper.h (element names separated by "/", a final
// "@name" for an attribute, an empty path for the node itself).

#include <cstddef>
#include <string>
#include <string_view>

#include <libxml/tree.h>

// A text read from a node never grows beyond this many bytes; the rest is
// dropped. Far above any title, address or description a feed carries.
inline constexpr std::size_t kMaxNodeTextBytes = 4 * 1024 * 1024;

// The text of the node and its descendants (an attribute's value), with
// internal entities expanded within kMaxNodeTextBytes.
std::string CollectNodeText(xmlNodePtr node);

// The default for a null node or when the path selects nothing; otherwise
// an attribute's value as it is, an element's text with each "\n" given as
// "\r\n".
std::string GetNodeText(xmlNodePtr node, std::string_view path, std::string_view defaultValue);
// The node's text read as a decimal integer (leading blanks and a sign
// accepted, reading stops at the first non-digit, 0 without digits); the
// default when the path selects nothing.
int GetNodeInt(xmlNodePtr node, std::string_view path, int defaultValue);

// An element's text with each "\n" given as "\r\n".
std::string ToCrLf(std::string text);
