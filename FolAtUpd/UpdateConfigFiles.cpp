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

// "H:MM" or "HH:MM" (blanks around allowed) as minutes after midnight;
// 24:00 and later give a value the range check refuses.
std::optional<int> ClockTimeText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return std::nullopt;
  int hours = 0;
  for (const char c : text.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    hours = hours * 10 + (c - '0');
  }
  const char tens = text[colon + 1];
  const char ones = text[colon + 2];
  if (tens < '0' || tens > '5' || ones < '0' || ones > '9') return -1;
  return hours * 60 + (tens - '0') * 10 + (ones - '0');
}

// The text between `open` and the next `close` from `at` on; advances `at`
// past it, or to the end when there is no whole pair.
std::optional<std::string_view> NextBetween(std::string_view bytes, std::size_t& at, std::string_view open,
                                            std::string_view close) {
  const std::size_t begin = bytes.find(open, at);
  if (begin == std::string_view::npos) {
    at = bytes.size();
    return std::nullopt;
  }
  const std::size_t end = bytes.find(close, begin + open.size());
  if (end == std::string_view::npos) {
    at = bytes.size();
    return std::nullopt;
  }
  at = end + close.size();
  return bytes.substr(begin + open.size(), end - begin - open.size());
}

// The markup characters of a path as the writer escapes them.
std::optional<std::string> UnescapeItem(std::string_view text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string plain;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == '<') return std::nullopt;
    if (c != '&') {
      plain += text[i++];
      continue;
    }
    bool known = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.substr(i, entity.size()) != entity) continue;
      plain += character;
      i += entity.size();
      known = true;
      break;
    }
    if (!known) return std::nullopt;
  }
  if (plain.empty() || !IsXmlText(plain)) return std::nullopt;
  return plain;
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
  // A time written as hours and minutes means that time of day, not its hour
  // as minutes after midnight.
  if (const std::optional<int> clock = ClockTimeText(GetXmlText(update, "@TIME", ""))) schedule.time = *clock;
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
  content.passStart = GetXmlDate(root, "SET/@PASS_START", 0);
  for (xmlNodePtr databases = root->children; databases; databases = databases->next) {
    if (!IsElement(databases, "DATABASES")) continue;
    for (xmlNodePtr item = databases->children; item; item = item->next)
      if (IsElement(item, "ITEM")) content.databases.push_back(GetXmlNodeText(item));
    break;
  }
  return content;
}

AuCfgWrite WriteAuCfg(const std::filesystem::path& auCfgFile, const AuCfgContent& content,
                      const std::function<bool(const std::string&)>& keepListed, bool* dueMarked) {
  std::filesystem::path lockPath = auCfgFile;
  lockPath += ".lock";
  const CFileLock lock(lockPath, kLockWait);
  if (!lock.Held()) return AuCfgWrite::LockBusy;

  std::vector<std::string> paths = content.databases;
  double lastUpdate = content.lastUpdate;
  if (dueMarked) *dueMarked = false;
  if (const std::optional<AuCfgContent> listed = ReadAuCfg(auCfgFile)) {
    if (listed->lastUpdate == 0 && dueMarked) {
      lastUpdate = 0;
      *dueMarked = true;
    }
    std::set<std::string> kept;
    for (const std::string& path : listed->databases)
      if (keepListed(path) && kept.insert(path).second) paths.push_back(path);
  }

  const XmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
  const xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "AUTO_UPDATE", nullptr);
  xmlDocSetRootElement(doc.get(), root);
  SetXmlInt(root, "@VERSION", content.version);
  // The fixed form, whatever the user's locale: the main program reads it.
  const std::string stamp = FormatOleDate(lastUpdate).value_or("1899-12-30 00:00:00");
  SetXmlNodeText(GetXmlNode(root, "SET/@LAST_UPDATE", true), stamp);
  if (const std::optional<std::string> passStart = FormatOleDate(content.passStart); passStart && content.passStart > 0)
    SetXmlNodeText(GetXmlNode(root, "SET/@PASS_START", true), *passStart);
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

AuCfgContent SalvageAuCfg(std::string_view bytes) {
  AuCfgContent content;
  std::size_t at = 0;
  if (const auto stamp = NextBetween(bytes, at, "LAST_UPDATE=\"", "\""))
    content.lastUpdate = ParseOleDateText(*stamp).value_or(0);
  at = 0;
  while (at < bytes.size())
    if (const auto item = NextBetween(bytes, at, "<ITEM>", "</ITEM>"))
      if (const std::optional<std::string> path = UnescapeItem(*item)) content.databases.push_back(*path);
  return content;
}

std::filesystem::path SetAuCfgAside(const std::filesystem::path& auCfgFile, const std::string& stamp) {
  std::filesystem::path lockPath = auCfgFile;
  lockPath += ".lock";
  const CFileLock lock(lockPath, kLockWait);
  if (!lock.Held()) return {};
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path aside = auCfgFile;
    aside += "." + stamp + (attempt ? "-" + std::to_string(attempt) : "") + ".damaged";
    if (std::filesystem::exists(aside, error)) continue;
    std::filesystem::rename(auCfgFile, aside, error);
    return error ? std::filesystem::path() : aside;
  }
  return {};
}
