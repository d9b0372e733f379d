/*
 * Applies small changes to an XML file that another process also writes. EditAuCfgFile does the
 * shared work: it locks, reads, hands the document to a callback and writes only when that returns
 * true. The two functions built on it return false when there is nothing to change, so repeating a
 * call leaves the file untouched.
 */
#include "Folivex/core/AuCfgFile.h"

#include <cstring>
#include <system_error>

#include "Platform/FileNames.h"
#include "SRC/FileLock.h"
#include "SRC/XmlHelper.h"

// When `edit` returns false, whatever it did to the document in memory is thrown away, so it must
// return true after a change it wants kept.
AuCfgEdit EditAuCfgFile(const std::filesystem::path& path, const std::function<bool(xmlDocPtr)>& edit) {
  std::error_code error;
  // The error_code overload does not throw; a query that fails counts as Missing.
  if (!std::filesystem::is_regular_file(path, error)) return AuCfgEdit::Missing;
  std::filesystem::path lockPath = path;
  // Appends to the whole name, giving "AuCfg.xml.lock"; replace_extension would give "AuCfg.lock".
  lockPath += ".lock";
  // Held for the whole read-modify-write.
  CFileLock lock(lockPath);
  if (!lock.Held()) return AuCfgEdit::Failed;
  // Asked again under the lock: the server may have removed it meanwhile.
  if (!std::filesystem::is_regular_file(path, error)) return AuCfgEdit::Missing;
  XmlDocPtr doc = ReadXmlFile(path);
  if (!doc) return AuCfgEdit::Unreadable;
  if (!edit(doc.get())) return AuCfgEdit::Unchanged;
  return WriteXmlFile(path, DumpXmlDocument(doc.get())) ? AuCfgEdit::Saved : AuCfgEdit::Failed;
}

AuCfgEdit MarkUpdateDue(const std::filesystem::path& path) {
  return EditAuCfgFile(path, [](xmlDocPtr doc) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "AUTO_UPDATE") != 0) return false;
    xmlNodePtr set = root->children;
    // Passes over text nodes, such as the line breaks between elements, and stops at the first
    // SET.
    while (set && !(set->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(set->name), "SET") == 0))
      set = set->next;
    if (!set) return false;
    // xmlGetProp returns a copy that must be freed, or null without the attribute, so the
    // comparison has to come before xmlFree.
    xmlChar* old = xmlGetProp(set, BAD_CAST "LAST_UPDATE");
    const bool same = old && std::strcmp(reinterpret_cast<const char*>(old), kUpdateDueStamp) == 0;
    xmlFree(old);
    if (same) return false;
    xmlSetProp(set, BAD_CAST "LAST_UPDATE", BAD_CAST kUpdateDueStamp);
    return true;
  });
}

namespace {

bool IsElement(xmlNodePtr node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

xmlNodePtr FirstChild(xmlNodePtr parent, const char* name) {
  for (xmlNodePtr child = parent->children; child; child = child->next)
    if (IsElement(child, name)) return child;
  return nullptr;
}

}  // namespace

AuCfgEdit RegisterAuCfgDatabase(const std::filesystem::path& path, const std::string& databasePath) {
  return EditAuCfgFile(path, [&databasePath](xmlDocPtr doc) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root || !IsElement(root, "AUTO_UPDATE")) return false;
    xmlNodePtr databases = FirstChild(root, "DATABASES");
    if (databases) {
      for (xmlNodePtr item = databases->children; item; item = item->next) {
        if (!IsElement(item, "ITEM")) continue;
        xmlChar* text = xmlNodeGetContent(item);
        const bool same = text && Platform::SameFileName(reinterpret_cast<const char*>(text), databasePath);
        xmlFree(text);
        if (same) return false;
      }
    } else {
      // Created only when an ITEM is about to go in, so this edit never saves an empty DATABASES.
      databases = xmlNewChild(root, nullptr, BAD_CAST "DATABASES", nullptr);
    }
    // xmlNewTextChild escapes the path's markup characters itself.
    xmlNewTextChild(databases, nullptr, BAD_CAST "ITEM", BAD_CAST databasePath.c_str());
    return true;
  });
}
