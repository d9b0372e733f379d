/*
 * Holds the note window's decisions that need no window: finding the record object behind an id,
 * choosing and converting the text to load, and preparing caption and link strings. Loading goes
 * from NoteRecordOf, which prefers the editor's object over the stored one, to NoteTextToLoad.
 * Engine calls that fail throw through ThrowIfFailed, so callers must be ready to catch.
 */
#include "Folivex/recordview/notes/NoteRules.h"

#include "FolIO/ILIRecord.h"
#include "Folivex/recordview/notes/HtmlNoteToRtf.h"
#include "Folivex/recordview/notes/INoteEditorLink.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"

namespace {

// Characters a title is cut to in the caption.
constexpr size_t kCaptionTitleLength = 20;

std::string TrimNoteText(const std::string& text) {
  static constexpr const char* kBlank = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// The byte length of the first `count` UTF-8 characters of `text`.
size_t PrefixBytes(const std::string& text, size_t count) {
  size_t pos = 0;
  for (size_t n = 0; n < count && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return pos;
}

// The id a record object stands for: its LIID, -1 for a new one.
std::int32_t RecordIdOf(ILIRecord* record) {
  // Asked before the LIID is read, so a new record is -1 whatever its field 0 holds.
  VARIANT_BOOL isNew = VARIANT_FALSE;
  ThrowIfFailed(record->IsNew(&isNew), ILIRecord::kIID);
  if (isNew) return -1;
  Variant liid;
  ThrowIfFailed(record->GetField(Variant(std::int32_t{0}), &liid), ILIRecord::kIID);
  // An LIID that does not convert becomes 0, which EditorRecordOf never matches because it turns
  // id 0 away first.
  return liid.ToInt32().value_or(0);
}

}  // namespace

CComPtr<ILIRecord> EditorRecordOf(INoteEditorLink& link, std::int32_t id) {
  if (id == 0) return {};
  CComPtr<ILIRecord> current = link.GetCurrentRecord();
  return current && RecordIdOf(current) == id ? current : CComPtr<ILIRecord>();
}

CComPtr<ILIRecord> NoteRecordOf(INoteEditorLink& link, std::int32_t id) {
  if (CComPtr<ILIRecord> held = EditorRecordOf(link, id)) return held;
  return id > 0 ? link.GetStoredRecord(id) : CComPtr<ILIRecord>();
}

std::string NoteTextToLoad(ILINote* note) {
  if (!note) return {};
  std::string formatted;
  ThrowIfFailed(note->GetFmtContent(&formatted), ILINote::kIID);
  if (formatted.empty()) {
    std::string plain;
    ThrowIfFailed(note->GetContent(&plain), ILINote::kIID);
    return plain;
  }
  if (formatted.starts_with("{\\rtf")) return formatted;
  return ConvertHtmlNoteToRtf(formatted);
}

std::string NoteDialogCaption(const std::string& title) {
  std::string shown = title;
  // Counts characters, not bytes: 25 ideographs of three bytes each are cut at byte 60 of 75,
  // never inside a character.
  const size_t cut = PrefixBytes(title, kCaptionTitleLength);
  if (cut < title.size()) shown = title.substr(0, cut) + "...";
  shown = TrimNoteText(shown);
  if (shown.empty()) shown = "无标题";
  return "笔记  [" + shown + "]";
}

std::string LinkTextOfSelection(const std::string& selection) {
  if (!selection.starts_with("HYPERLINK")) return selection;
  size_t quote = selection.find('"');
  if (quote != std::string::npos) quote = selection.find('"', quote + 1);
  if (quote == std::string::npos) return {};
  // For HYPERLINK "a" b the second quote is at 12, so the text starts at 14 and gives b. The min
  // covers a selection that ends at the quote, where substr would otherwise throw.
  return selection.substr(std::min(selection.size(), quote + 2));
}

bool CheckNoteLink(std::string& text, std::string& target) {
  const std::string trimmedTarget = TrimNoteText(target);
  if (trimmedTarget.empty()) return false;
  target = trimmedTarget;
  text = TrimNoteText(text);
  if (text.empty()) text = target;
  return true;
}
