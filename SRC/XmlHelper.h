#pragma once
// Typed values in a libxml2 tree by relative path, and the reading, writing
// and quoting rules that every XML file of the program shares.
//
// "Config.xml" is read and written only through these functions, and the
// auto-update server reads the same file, so the stored forms are fixed:
// booleans "TRUE"/"FALSE", decimal integers, dates "%Y-%m-%d %H:%M:%S" in
// local time, texts with control characters blanked and line feeds stored
// as "\n".
//
// A path is an XPath expression evaluated at the given node: element names
// separated by "/", optionally ending in "@name", and for lookups attribute
// tests such as "CONFIG/FIELDLIST/FIELD[@NAME='Title']". A path built from an
// outside value must quote it with XPathLiteral, never splice it in. An empty
// path means the node itself. Creation handles plain element names and a
// final attribute step; a step with a test cannot be created and throws
// CComError.
//
// Nodes are libxml2 nodes; a document is passed as its node (the xmlDoc cast
// to xmlNode, as libxml2 itself does). A null node makes every reader return
// its default and every writer do nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

xmlNodePtr AsXmlNode(xmlDocPtr doc);

// libxml2 takes its texts as unsigned bytes.
inline const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// The first node the path selects, or null; every selected node in document
// order. A path that is no valid query throws CComError.
xmlNodePtr SelectXmlNode(xmlNodePtr node, std::string_view path);
std::vector<xmlNodePtr> SelectXmlNodes(xmlNodePtr node, std::string_view path);

// The node at the path, or null. With `create`, missing elements (and a final
// attribute, created empty) are added from the top down; existing ones are
// reused.
xmlNodePtr GetXmlNode(xmlNodePtr node, std::string_view path, bool create);
// Always creates: every element of the path is appended anew, so repeated
// calls append repeated elements. Null for an empty path.
xmlNodePtr CreateXmlPath(xmlNodePtr node, std::string_view path);

// The default applies only when the node is missing: a text other than
// "TRUE" (any case) reads as false, one not beginning with a number as 0.
bool GetXmlBool(xmlNodePtr node, std::string_view path, bool defaultValue);
int GetXmlInt(xmlNodePtr node, std::string_view path, int defaultValue);
// An unparsable date gives the default as well.
double GetXmlDate(xmlNodePtr node, std::string_view path, double defaultValue);
// An attribute's value as stored; an element's text with each "\n" returned
// as "\r\n".
std::string GetXmlText(xmlNodePtr node, std::string_view path, std::string_view defaultValue);

void SetXmlBool(xmlNodePtr node, std::string_view path, bool value);
void SetXmlInt(xmlNodePtr node, std::string_view path, int value);
void SetXmlDate(xmlNodePtr node, std::string_view path, double value);
// Control characters are blanked and "\r\n" is stored as "\n".
void SetXmlText(xmlNodePtr node, std::string_view path, std::string_view value);

// Sets a node's text: an attribute's value, or an element's whole content as
// one text node. The text is stored as given.
void SetXmlNodeText(xmlNodePtr node, std::string_view text);
// The text of a node and all its descendants (an attribute's value).
std::string GetXmlNodeText(xmlNodePtr node);

// Characters 0-8, 11, 12 and 14-31 become blanks; tab, line feed and
// carriage return stay. XML 1.0 cannot carry the others.
std::string& BlankControlChars(std::string& text);
std::string MakeXmlSafeString(std::string_view text);

// An XPath string literal that stands for `value` whatever quotes it holds.
std::string XPathLiteral(std::string_view value);
// Whether the text can stand in an XML document at all (UTF-8 without the
// control characters XML forbids): a text that cannot is in no document,
// and an XPath literal of it is not a valid query.
bool IsXmlText(std::string_view text);

// --- Documents -----------------------------------------------------------

struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const;
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses XML that may come from anywhere: no network access, no external
// entities or DTDs loaded, entities not substituted, and libxml2's limits on
// entity expansion kept, so an entity bomb fails the parse. A document that
// declares an internal general entity is refused as well: libxml2 expands
// those only when the text is read, beyond its limits. So is one with a
// namespace name holding "<" or "&", which libxml2 would write back
// unescaped, into a file that no longer loads. Whitespace-only text
// between elements is dropped. Null when the bytes are not well-formed.
XmlDocPtr ReadXmlText(std::string_view bytes);
XmlDocPtr ReadXmlFile(const std::filesystem::path& path);

// The document as UTF-8 text with a declaration, indented.
std::string DumpXmlDocument(xmlDocPtr doc);

// Writes the file beside its target and renames it over the target, so a
// failed write or a crash leaves the old file whole. The old file's
// permissions are kept.
bool WriteXmlFile(const std::filesystem::path& path, std::string_view bytes);
