/*
 * Turns the bytes the request service sends back into plain values, and picks the extension a
 * delivered file is stored under. A reply passes a chain of checks (size, well-formed XML, no
 * document type, expected root, no errMsg) before its records are read, and the first failed check
 * ends the reading. Fields inside a record are treated leniently instead: a missing or malformed
 * one takes a default. No state is kept between calls.
 */
#include "Folivex/services/appeal/AppealReply.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "SRC/XmlHelper.h"

namespace {

// A number of the reply as a whole 32-bit decimal, nothing else around it
// but blanks; otherwise the field counts as missing.
std::optional<int> StrictInt(std::string_view text) {
  // from_chars takes a leading minus but neither a plus nor blanks, so blanks are trimmed first
  // and the end pointer must reach the end of the text: " 42 " gives 42, while "42a", "+5" and
  // "2147483648" give nothing.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An absent field and one whose text is no number both end in defaultValue, so a caller cannot
// tell them apart.
int IntField(xmlNodePtr record, std::string_view name, int defaultValue) {
  xmlNodePtr node = SelectXmlNode(record, "field[@name=" + XPathLiteral(name) + "]");
  if (!node) return defaultValue;
  return StrictInt(GetXmlNodeText(node)).value_or(defaultValue);
}

std::string TextField(xmlNodePtr record, std::string_view name) {
  xmlNodePtr node = SelectXmlNode(record, "field[@name=" + XPathLiteral(name) + "]");
  return node ? GetXmlNodeText(node) : std::string();
}

// Only ASCII letters change, whatever the locale, so the bytes of multi-byte characters pass
// through untouched.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

}  // namespace

std::int32_t ParseAppealRefInfo(std::string_view refinfo) {
  const auto colon = refinfo.find(':');
  if (colon == std::string_view::npos) return 0;
  // Everything after the first colon must be the number: "7:123" gives 123, "7:8:9" and "7:-1"
  // give 0.
  const std::optional<int> id = StrictInt(refinfo.substr(colon + 1));
  return id && *id > 0 ? *id : 0;
}

AppealXmlReply ReadAppealXmlReply(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  // The status starts as NotXml, so the early returns up to the root check report that without
  // setting it.
  AppealXmlReply reply;
  if (bytes.size() > kMaxXmlReplyBytes) return reply;
  XmlDocPtr doc = ReadXmlText(bytes);
  // The service has no use for a document type: one that declares any is
  // not the service speaking.
  if (!doc || doc->intSubset || doc->extSubset) return reply;
  // Another document (a gateway's page that happens to be well-formed) is
  // no answer of the service, however empty of errors it is.
  const xmlNode* element = xmlDocGetRootElement(doc.get());
  if (!element || !xmlStrEqual(element->name, BAD_CAST kAppealReplyRoot)) return reply;
  xmlNodePtr root = AsXmlNode(doc.get());
  if (xmlNodePtr error = SelectXmlNode(root, "/root/errMsg")) {
    reply.status = AppealXmlReply::Status::ServiceError;
    // Shown in a message box: the service's words, without its markup.
    reply.errorText = GetXmlNodeText(error);
    return reply;
  }
  reply.status = AppealXmlReply::Status::Ok;
  const std::vector<xmlNodePtr> records = SelectXmlNodes(root, "/root/records/record");
  // Without records the account keeps its defaults: no points, and minimum scores of 20 and 120.
  if (!records.empty()) {
    xmlNodePtr first = records.front();
    reply.account.balance = IntField(first, "user_account_score", 0);
    reply.account.lockedPoints = IntField(first, "user_account_scorelocked", 0);
    reply.account.minChineseScore = IntField(first, "thesis_score_cn", 20);
    reply.account.minEnglishScore = IntField(first, "thesis_score_en", 120);
  }
  for (xmlNodePtr record : records) {
    AppealReplyItem item;
    item.thid = IntField(record, "thid", 0);
    item.liid = ParseAppealRefInfo(TextField(record, "refinfo"));
    item.reftoken = TextField(record, "reftoken");
    // A record without a readable state counts as waiting.
    item.state = IntField(record, "state", kAppealWaiting);
    reply.items.push_back(std::move(item));
  }
  return reply;
}

std::string AppealFileExtension(std::string_view disposition, std::string_view firstBytes) {
  static constexpr std::array<std::string_view, 9> kKnown = {".pdf", ".caj", ".kdh", ".nh",  ".doc",
                                                             ".docx", ".rtf", ".txt", ".djvu"};
  const std::string lower = LowerCase(disposition);
  const auto at = lower.find("filename=");
  if (at != std::string::npos) {
    std::string_view name = std::string_view(lower).substr(at + 9);
    name = name.substr(0, name.find(';'));
    while (!name.empty() && (name.front() == ' ' || name.front() == '"')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '\r')) name.remove_suffix(1);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Only the last extension counts: "a.pdf.exe" yields ".exe", which is not in the list, so the
    // first bytes decide. A match is returned as a copy because the view points into the local
    // lower-case string.
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
      const std::string_view extension = name.substr(dot);
      if (std::find(kKnown.begin(), kKnown.end(), extension) != kKnown.end()) return std::string(extension);
    }
  }
  return firstBytes.substr(0, 4) == "%PDF" ? ".pdf" : ".dat";
}
