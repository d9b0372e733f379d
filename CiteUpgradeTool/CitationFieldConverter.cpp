#include "CiteUpgradeTool/CitationFieldConverter.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "CiteUpgradeTool/CiteUpgradeTexts.h"
#include "CiteUpgradeTool/ReferenceTypeMap.h"
#include "Platform/Guid.h"
#include "Platform/TextCodec.h"
#include "SRC/DomDocument.h"
#include "SRC/XmlHelper.h"

namespace {

constexpr std::string_view kEmptyCitationCode = "addin BramblyNoteRef";
constexpr std::string_view kOldRoot = "<BramblyNote>";
constexpr const char* kNewCode = " ADDIN BmFolivex2008REF:REF";
constexpr std::size_t kTypePosition = 9;
// Old data beyond this size cannot come from the old add-in, whose records
// had to fit into the much smaller new data; such a field is left as it is
// instead of being parsed and repaired at length.
constexpr std::size_t kMaxOldXml = 1 << 20;
// Each record writes at least 45 elements of 17 characters or more, so more
// records than this can never fit into the new data: the field is left as it
// would be when the data comes out too long, without building it.
constexpr std::int64_t kMaxRecords = kMaxFieldData / (kCitationFieldCount * 17);

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view TrimRight(std::string_view text) {
  const size_t last = text.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A number as the old add-in's texts hold it: blanks, a sign and the leading
// digits; 0 without digits, clamped when it overflows.
std::int64_t LeadingNumber(std::string_view text) {
  text = text.substr(std::min(text.size(), text.find_first_not_of(kBlanks)));
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value > (std::numeric_limits<std::int32_t>::max() - (c - '0')) / 10 ? std::numeric_limits<std::int32_t>::max()
                                                                                   : value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// The record number of an old element name: the old name it stands for
// (position) and the record. The trailing number is split off first; the
// names that end in a digit themselves ("Custom1") are found by prefix, or
// their values could never be read.
struct OldElement {
  std::string base;
  std::uint64_t record = 0;
  int position = -1;
};

OldElement ClassifyOldElement(std::string_view name) {
  const auto& names = OldCitationFieldNames();
  OldElement element{std::string(name)};
  element.record = SplitTrailingNumber(element.base);
  for (int i = 0; i < kCitationFieldCount; ++i)
    if (EqualNoCase(names[i], element.base)) {
      element.position = i;
      return element;
    }
  for (int i = 0; i < kCitationFieldCount; ++i) {
    const std::string& old = names[i];
    if (old.empty() || !std::isdigit(static_cast<unsigned char>(old.back())) || name.size() < old.size() ||
        !EqualNoCase(name.substr(0, old.size()), old))
      continue;
    std::string rest(name.substr(old.size()));
    if (!rest.empty() && (rest.front() == '0' || !std::all_of(rest.begin(), rest.end(), ::isdigit))) continue;
    element.base = old;
    element.record = SplitTrailingNumber(rest);
    element.position = i;
    return element;
  }
  return element;
}

struct OldRecord {
  std::array<std::string, kCitationFieldCount> values;
  std::string referenceId;
};

// The new data of one old field; nullopt when the field stays as it is.
std::optional<std::string> ConvertRecords(const CDomDocument& old, std::map<std::string, std::string>& guids) {
  std::int64_t records = 1;
  if (CDomNode count = old.SelectSingleNode("/BramblyNote/Count")) {
    const std::int64_t value = LeadingNumber(count.GetText().GetWideText());
    if (value < 0) return std::nullopt;
    records = value + 1;
  }
  if (records > kMaxRecords) return std::nullopt;

  std::vector<OldRecord> table(static_cast<size_t>(records));
  bool anyChild = false;
  for (xmlNodePtr child = old.GetRoot().GetNode()->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    anyChild = true;
    const std::string name(reinterpret_cast<const char*>(child->name));
    const std::string text = GetXmlNodeText(child);
    OldElement element = ClassifyOldElement(name);
    if (element.record >= static_cast<std::uint64_t>(records)) continue;
    OldRecord& record = table[element.record];
    if (element.base == "RefTypeID")
      record.values[kTypePosition] = LoadReferenceTypeMap(text);
    else if (element.base == "ReferenceID")
      record.referenceId = text;
    else if (element.position >= 0)
      record.values[static_cast<size_t>(element.position)] = text;
  }
  if (!anyChild) return std::nullopt;

  CDomDocument data;
  data.Create();
  CDomNode root = data.CreateRoot("BmFvNotes");
  root.SetAttributeString("tag", "BmFolivex2008");
  const auto& ids = NewCitationFieldIds();
  for (const OldRecord& record : table) {
    auto [guid, added] = guids.try_emplace(record.referenceId);
    if (added) guid->second = FormatGuid(NewGuid());
    CDomNode note = root.AppendElement("BmFvNote");
    note.SetAttributeString("dbid", guid->second);
    note.SetAttributeString("recid", "1");
    CDomNode fields = note.AppendElement("Data");
    for (int i = 0; i < kCitationFieldCount; ++i) {
      CDomNode field = fields.AppendElement("Field");
      field.SetAttributeString("id", ids[i]);
      field.SetText(record.values[i]);
    }
  }
  return root.GetXml();
}

bool FitsFieldData(const std::string& data) {
  return !data.empty() && Platform::Utf8ToUtf16(data).size() + 1 < kMaxFieldData;
}

// Handles the field at the index; false when it was deleted, so that the
// same index is visited again.
bool ConvertField(IDocField& field, std::map<std::string, std::string>& guids, int& updated) {
  if (field.Type() != kFieldAddin) return true;
  const std::string code(Trim(field.GetCodeText()));
  if (EqualNoCase(code, kEmptyCitationCode)) {
    field.Delete();
    return false;
  }
  const size_t start = code.find('<');
  if (start == std::string::npos) return true;
  std::string xml(TrimRight(std::string_view(code).substr(start)));
  if (xml.empty() || !xml.starts_with(kOldRoot) || xml.size() > kMaxOldXml) return true;
  CDomDocument old;
  if (!old.LoadXml(xml)) {
    RepairOldNoteXml(xml, OldCitationFieldNames());
    if (!old.LoadXml(xml)) return true;
  }
  const std::optional<std::string> data = ConvertRecords(old, guids);
  if (!data || !FitsFieldData(*data)) return true;
  field.SetCodeText(kNewCode);
  field.SetData(*data);
  ++updated;
  return true;
}

std::string Escaped(std::string_view value) {
  std::string text;
  for (char c : value) {
    switch (c) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&apos;"; break;
      default: text += c;
    }
  }
  return text;
}

// The record numbers that some old name's opening tag in the text stands
// for ("<Title>" record 0, "<Title2>" record 2). Only these can be repaired,
// so the repair need not try every number up to a count the text claims.
std::set<std::uint64_t> TaggedRecords(std::string_view text, const std::array<std::string, kCitationFieldCount>& names) {
  std::set<std::uint64_t> records;
  for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
    const size_t close = text.find_first_of("<>", open + 1);
    if (close == std::string_view::npos || text[close] != '>') continue;
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    for (const std::string& name : names) {
      if (!tag.starts_with(name)) continue;
      std::string digits(tag.substr(name.size()));
      if (digits.empty()) {
        records.insert(0);
      } else if (digits.front() != '0' && digits.size() < 19 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
        records.insert(std::stoull(digits));
      }
    }
  }
  return records;
}

}  // namespace

const std::array<std::string, kCitationFieldCount>& OldCitationFieldNames() {
  static const std::array<std::string, kCitationFieldCount> names = {
      "Author",    "Edition",  "Issue",      "NumVolume",  "Pages",         "PlacePub",  "PubDate",   "Publisher",
      "PYear",     "RefType",  "SdyAuthor",  "SecondTitle", "SubAuthor",    "TertiaryTitle", "Title", "TitleTrans",
      "TtyAuthor", "TypeWork", "Volume",     "Abstract",   "AbsTrans",      "Notes",     "MHCaption", "KWCaption",
      "KWTrans",   "FileName", "URL",        "FileLink",   "AuthorAdd",     "Email",     "AuIntr",    "NumPages",
      "RLanguage", "PubType",  "RDatabase",  "RProvider",  "Refs",          "ISBN_ISSN", "AccessNum", "Label",
      "Custom1",   "Custom2",  "Custom3",    "Custom4",    "Custom5"};
  return names;
}

const std::array<std::string, kCitationFieldCount>& NewCitationFieldIds() {
  static const std::array<std::string, kCitationFieldCount> ids = {
      "Author",      "Version",   "Issue",      "TotalVol",  "PageNum",    "PubPlace",      "PubDate",     "Publisher",
      "PubYear",     "Type",      "Editor",     "Magazine",  "Translator", "MagazineTrans", "Title",       "TITrans",
      "AuthorTrans", "WorksType", "Vol",        "Abstract",  "ABTrans",    "NOID",          "Theme",       "Keyword",
      "KWTrans",     "ExFullFile", "ExUrl",     "ExCorrelatedFile", "AuthorAddress", "EMail", "AuthorIntro", "PageNum",
      "Language",    "PubType",   "DBName",     "DBProvider", "Refs",      "ISSN",          "AccessNum",   "Label",
      "Custom1",     "Custom2",   "Custom3",    "Custom4",   "Custom5"};
  return ids;
}

std::uint64_t SplitTrailingNumber(std::string& text) {
  size_t start = text.size();
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  std::uint64_t number = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    number = number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                               : number * 10 + digit;
  }
  text.resize(start);
  return number;
}

void RepairOldNoteXml(std::string& text, const std::array<std::string, kCitationFieldCount>& oldNames) {
  constexpr std::string_view kClose = "</BramblyNote>";
  if (const size_t end = text.find(kClose); end != std::string::npos) text.resize(end + kClose.size());
  std::int64_t records = 1;
  constexpr size_t kCountStart = kOldRoot.size() + 7;
  if (text.size() >= kCountStart && std::string_view(text).substr(kOldRoot.size(), 7) == "<Count>") {
    const size_t close = text.find("</Count>");
    if (close < kCountStart) return;
    records = LeadingNumber(std::string_view(text).substr(kCountStart, close - kCountStart)) + 1;
  }
  for (std::uint64_t r : TaggedRecords(text, oldNames)) {
    if (static_cast<std::int64_t>(r) >= records) break;
    const std::string suffix = r == 0 ? std::string() : std::to_string(r);
    for (const std::string& name : oldNames) {
      const std::string open = "<" + name + suffix + ">";
      const std::string close = "</" + name + suffix + ">";
      const size_t at = text.find(open);
      if (at == std::string::npos) continue;
      const size_t valueStart = at + open.size();
      const size_t valueEnd = text.find(close, valueStart);
      if (valueEnd == std::string::npos) continue;
      const std::string_view value = std::string_view(text).substr(valueStart, valueEnd - valueStart);
      if (value.find_first_of("&<>'\"") == std::string_view::npos) continue;
      text.replace(valueStart, valueEnd - valueStart, Escaped(value));
    }
  }
}

CitationConversion ConvertCitationFields(IDocFields& fields) {
  CitationConversion result;
  // One identity per old record identity for the whole document, so that
  // two citations of one record stay one record.
  std::map<std::string, std::string> guids;
  try {
    for (long index = 1; index <= fields.Count();) {
      std::unique_ptr<IDocField> field = fields.Item(index);
      if (ConvertField(*field, guids, result.updated)) ++index;
    }
  } catch (const std::exception& error) {
    result.failed = true;
    result.error = error.what();
  }
  char report[128];
  std::snprintf(report, sizeof report, CiteUpgradeTexts::kReport, result.updated);
  result.report = report;
  return result;
}
