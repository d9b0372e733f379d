/*
 * Turns one record into HTML by walking the fields of the general template in their order. Each
 * column name goes to ValueText, which picks where the value comes from: class labels, the note,
 * the attachments or the plain field. An empty value drops the whole line with its caption, and
 * other values pass through TextToHtml so that stored text cannot become markup. The object's
 * pointers are not changed after construction, so calls do not depend on each other. Some engine
 * failures are thrown, while others, such as a field that cannot be read, count as no value.
 */
#include "Folivex/tools/duplicates/RepeatDetail.h"

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "SRC/Utility.h"
#include "SRC/VariantToString.h"

#include <array>
#include <strings.h>

namespace {

// Three bytes but one code point, which is why caption widths are counted in code points and not
// with size().
constexpr const char* kIdeographicSpace = "\xE3\x80\x80";
constexpr std::size_t kCaptionWidth = 5;

struct AttachmentField {
  const char* column;
  std::int32_t kind;
};
// Columns whose content is gathered from the record's attachments instead of being read as a
// field.
constexpr std::array<AttachmentField, 4> kAttachmentFields = {{
    {"ExImage", kAdjunctPicture},
    {"ExFullFile", kAdjunctFullText},
    {"ExCorrelatedFile", kAdjunctRelatedFile},
    {"ExUrl", kAdjunctLink},
}};

// Returns 0 for a column that holds no attachments. ValueText uses the result as a condition, so a
// kind in the table must not be 0.
std::int32_t AttachmentKind(const std::string& column) {
  for (const AttachmentField& field : kAttachmentFields)
    if (strcasecmp(field.column, column.c_str()) == 0) return field.kind;
  return 0;
}

bool Is(const std::string& column, const char* name) { return strcasecmp(column.c_str(), name) == 0; }

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). A caption of two
// Chinese characters has six bytes and counts as 2.
std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

bool IsWebAddress(std::string_view word) {
  const auto starts = [&](std::string_view prefix) {
    return word.size() > prefix.size() && strncasecmp(word.data(), prefix.data(), prefix.size()) == 0;
  };
  return starts("http://") || starts("https://");
}

// Copies a collection into typed pointers. A null collection gives an empty list and an element
// without the wanted interface is left out, so the result can be shorter than the count.
template <class T>
std::vector<CComPtr<T>> Elements(IUnknownCollection* collection) {
  std::vector<CComPtr<T>> items;
  if (!collection) return items;
  std::int32_t count = 0;
  ThrowIfFailed(collection->get_Count(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUnknown> item;
    ThrowIfFailed(collection->get_Item(i, &item));
    if (auto typed = item.QueryInterface<T>()) items.push_back(typed);
  }
  return items;
}

// Pads before escaping; the other way round, the characters of an entity would count towards the
// caption's width.
std::string Caption(const std::string& caption) {
  return "<b>" + CRepeatDetail::TextToHtml(CRepeatDetail::PadCaption(caption)) + ":</b> ";
}

}  // namespace

CRepeatDetail::CRepeatDetail(CComPtr<IUserTable> database, CComPtr<ITemplate> general, CComPtr<ITemplates> types)
    : database_(std::move(database)), general_(std::move(general)), types_(std::move(types)) {}

// A caption of two characters gets three spaces, and one of five or more is unchanged. "ISSN" has
// four letters, so the loop gives it one space, and the check after it swaps that for two wide
// spaces and an ASCII one.
std::string CRepeatDetail::PadCaption(const std::string& caption) {
  std::string padded = caption;
  for (std::size_t n = CodePoints(caption); n < kCaptionWidth; ++n) padded = kIdeographicSpace + padded;
  if (padded == std::string(kIdeographicSpace) + "ISSN")
    padded = std::string(kIdeographicSpace) + kIdeographicSpace + " ISSN";
  return padded;
}

std::string CRepeatDetail::TextToHtml(const std::string& text) {
  std::string html;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "\r\n") == 0 || text[at] == '\n') {
      html += "<br>";
      // A Windows line end is taken as one break. A lone carriage return does not come here; it is
      // handled as a single character further down.
      at += text[at] == '\r' ? 2 : 1;
      continue;
    }
    // A word: up to a blank, a line break or a bracket that closes an
    // address written "(http://...)".
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n' && text[end] != ')' &&
           text[end] != '(')
      ++end;
    // The scan stands on a character that ends words, so the word is empty. Writing that character
    // and stepping over it is what keeps the loop moving.
    if (end == at) {
      html += EscapeHtmlText(text.substr(at, 1));
      ++at;
      continue;
    }
    const std::string_view word(text.data() + at, end - at);
    // The address is escaped both as the link's target and as its visible text, because quotes or
    // ampersands in it would break either.
    if (IsWebAddress(word))
      html += "<a href=\"" + EscapeHtmlText(word) + "\">" + EscapeHtmlText(word) + "</a>";
    else
      html += EscapeHtmlText(word);
    at = end;
  }
  return html;
}

// An attachment whose kind cannot be read is passed over. The tag is masked before the comparison
// because it can carry more than the kind.
bool CRepeatDetail::HasAdjunctOfKind(IUnknownCollection* adjuncts, std::int32_t kind) {
  for (const auto& adjunct : Elements<ILIAdjunct>(adjuncts)) {
    std::int32_t tag = 0;
    if (SUCCEEDED(adjunct->GetKind(&tag)) && (tag & kAdjunctKindMask) == kind) return true;
  }
  return false;
}

// Searches the types one by one for the GUID. The comparison is on text, so guidText must be
// written just as FormatGuid writes it. Without a match the GUID text itself is returned, so the
// field still shows something.
std::string CRepeatDetail::TypeName(const std::string& guidText) const {
  if (!types_) return guidText;
  std::int32_t count = 0;
  ThrowIfFailed(types_->GetCount(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplate> type;
    ThrowIfFailed(types_->GetItem(Variant(i), &type));
    GUID guid{};
    if (!type || FAILED(type->GetGuid(&guid)) || FormatGuid(guid) != guidText) continue;
    std::string name;
    ThrowIfFailed(type->GetName(&name));
    return name;
  }
  return guidText;
}

// An empty result stands for "no value" and makes the caller skip the field. The special columns
// are tested first, before the generic read by GetField.
std::string CRepeatDetail::ValueText(ILIRecord* record, std::int32_t liid, const std::string& column) const {
  if (Is(column, "ClassLabel")) {
    std::string titles;
    ThrowIfFailed(database_->GetClassLabelText(liid, ",", &titles), IUserTable::kIID);
    return titles;
  }
  if (Is(column, "NOID")) {
    CComPtr<ILINote> note;
    std::string text;
    // Only S_OK with a note counts as having one; other results give an empty text. Once there is
    // a note, failing to read its content is thrown.
    if (record->GetNote(&note) == S_OK && note) ThrowIfFailed(note->GetContent(&text), ILINote::kIID);
    return text;
  }
  if (const std::int32_t kind = AttachmentKind(column)) {
    // Every attachment of the kind, one a line.
    CComPtr<IUnknownCollection> adjuncts;
    if (FAILED(record->GetAdjuncts(&adjuncts)) || !HasAdjunctOfKind(adjuncts.Get(), kind)) return {};
    std::string text;
    for (const auto& adjunct : Elements<ILIAdjunct>(adjuncts)) {
      std::int32_t tag = 0;
      std::string title;
      std::string link;
      if (FAILED(adjunct->GetKind(&tag)) || (tag & kAdjunctKindMask) != kind) continue;
      adjunct->GetTitle(&title);
      adjunct->GetLink(&link);
      // Two attachments give "A (x)" and "B (y)" on separate lines. The brackets also end a word
      // in TextToHtml, so a web address between them becomes a link without taking in the closing
      // bracket.
      text += (text.empty() ? "" : "\r\n") + title + " (" + link + ")";
    }
    return text;
  }
  Variant value;
  if (FAILED(record->GetField(Variant(column), &value))) return {};
  // Object values have no text form to show.
  if (value.Type() == VT_UNKNOWN || value.Type() == VT_DISPATCH) return {};
  // A time never set is no value.
  if (value.Type() == VT_DATE && value.DoubleValue() == 0) return {};
  // The type is stored as GUID text, so it is looked up to show the type's name.
  if (value.Type() == VT_BSTR && Is(column, "Type")) return TypeName(value.StringValue());
  return value.Type() == VT_BSTR ? value.StringValue() : VariantToString(value);
}

bool CRepeatDetail::AppendFieldCaption(ILIRecord* record, std::int32_t liid, const std::string& column,
                                       const std::string& caption, std::string& html) const {
  const std::string value = ValueText(record, liid, column);
  if (value.empty()) return false;
  html += Caption(caption);
  html += TextToHtml(value) + "<br>";
  return true;
}

std::string CRepeatDetail::Html(std::int32_t liid) const {
  if (!database_) return {};
  CComPtr<ILIRecord> record;
  ThrowIfFailed(database_->GetRecord(liid, nullptr, &record), IUserTable::kIID);
  if (!record) return {};
  std::string html = "<b>" + std::string(kIdeographicSpace) + "所属目录:</b> ";
  CComPtr<IUnknownCollection> folders;
  ThrowIfFailed(record->GetFolders(&folders), ILIRecord::kIID);
  std::string paths;
  for (const auto& folder : Elements<ILIFolder>(folders)) {
    std::string path;
    ThrowIfFailed(folder->GetPath(&path), ILIFolder::kIID);
    // Several folders are joined by semicolons on one line. That line is written even if no folder
    // holds the record.
    paths += (paths.empty() ? "" : ";") + path;
  }
  html += TextToHtml(paths) + "<br>";
  // Without a general template there is no list of fields, so the folder line is the whole result.
  if (!general_) return html;
  std::int32_t count = 0;
  ThrowIfFailed(general_->GetFieldCount(&count));
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(general_->GetField(Variant(i), &field));
    std::string column;
    std::string caption;
    ThrowIfFailed(field->GetName(&column));
    ThrowIfFailed(field->GetCaption(&caption));
    AppendFieldCaption(record.Get(), liid, column, caption, html);
  }
  return html;
}
