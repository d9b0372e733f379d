#include "FolAtUpd/UpdateConfigFiles.h"

#include <chrono>
#include <cstring>
#include <set>

#include "Platform/OleDate.h"
#include "SRC/FileLock.h"
#include "SRC/XmlHelper.h"

namespace {

// The main program holds the lock for one small rewrite; a holder that
// keeps it longer is stuck, and the server's call must not hang with it.
constexpr std::chrono::milliseconds kLockWait{2000};

bool IsElement(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

}  // namespace

std::optional<UpdateSchedule> ReadUpdateConfig(const std::filesystem::path& configFile) {
  const XmlDocPtr doc = ReadXmlFile(configFile);
  if (!doc) return std::nullopt;
  UpdateSchedule schedule;
  // A file without the element reads as one with an empty element.
  const xmlNodePtr update = GetXmlNode(AsXmlNode(doc.get()), "CONFIG/UPDATE", false);
  schedule.use = GetXmlBool(update, "@USE", true);
  schedule.cycle = GetXmlInt(update, "@CYCLE", 0);
  if (schedule.cycle < 0 || schedule.cycle > 3) schedule.cycle = 0;
  schedule.week = GetXmlInt(update, "@WEEK", 1);
  if (schedule.week < 0 || schedule.week > 7) schedule.week = 1;
  schedule.time = GetXmlInt(update, "@TIME", 540);
  if (schedule.time < 0 || schedule.time / 60 > 23) schedule.time = 540;
  schedule.oneCount = GetXmlInt(update, "@UPRANGE", 50);
  schedule.showTip = GetXmlBool(update, "@SHOWTIP", true);
  return schedule;
}

std::optional<AuCfgContent> ReadAuCfg(const std::filesystem::path& auCfgFile) {
  const XmlDocPtr doc = ReadXmlFile(auCfgFile);
  if (!doc) return std::nullopt;
  const xmlNodePtr root = xmlDocGetRootElement(doc.get());
  if (!IsElement(root, "AUTO_UPDATE")) return std::nullopt;
  AuCfgContent content;
  content.version = GetXmlInt(root, "@VERSION", 1);
  content.lastUpdate = GetXmlDate(root, "SET/@LAST_UPDATE", 0);
  for (xmlNodePtr databases = root->children; databases; databases = databases->next) {
    if (!IsElement(databases, "DATABASES")) continue;
    for (xmlNodePtr item = databases->children; item; item = item->next)
      if (IsElement(item, "ITEM")) content.databases.push_back(GetXmlNodeText(item));
    break;
  }
  return content;
}

AuCfgWrite WriteAuCfg(const std::filesystem::path& auCfgFile, const AuCfgContent& content,
                      const std::function<bool(const std::string&)>& keepListed) {
  std::filesystem::path lockPath = auCfgFile;
  lockPath += ".lock";
  const CFileLock lock(lockPath, kLockWait);
  if (!lock.Held()) return AuCfgWrite::LockBusy;

  std::vector<std::string> paths = content.databases;
  if (const std::optional<AuCfgContent> listed = ReadAuCfg(auCfgFile)) {
    std::set<std::string> kept;
    for (const std::string& path : listed->databases)
      if (keepListed(path) && kept.insert(path).second) paths.push_back(path);
  }

  const XmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
  const xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "AUTO_UPDATE", nullptr);
  xmlDocSetRootElement(doc.get(), root);
  SetXmlInt(root, "@VERSION", content.version);
  // The fixed form, whatever the user's locale: the main program reads it.
  const std::string stamp = FormatOleDate(content.lastUpdate).value_or("1899-12-30 00:00:00");
  SetXmlNodeText(GetXmlNode(root, "SET/@LAST_UPDATE", true), stamp);
  const xmlNodePtr databases = xmlNewChild(root, nullptr, BAD_CAST "DATABASES", nullptr);
  for (const std::string& path : paths) {
    const std::string text = MakeXmlSafeString(path);
    // A name that is no UTF-8 cannot stand in the file, and written anyway
    // it would make the whole file unreadable.
    if (!IsXmlText(text)) continue;
    // xmlNewTextChild escapes the markup characters of the text itself.
    xmlNewTextChild(databases, nullptr, BAD_CAST "ITEM", BAD_CAST text.c_str());
  }
  return WriteXmlFile(auCfgFile, DumpXmlDocument(doc.get())) ? AuCfgWrite::Written : AuCfgWrite::WriteFailed;
}
