/*
 * Gathers the bibliographic fields of a literature record, derives from them what the request
 * dialogs show and propose, and writes the form text sent to the service. Data runs from the
 * record into an AppealRequestRow and from there through one row formatter that both kinds of
 * submission share, so they differ only in where the notes and the deadline stand. Once the
 * service has accepted, the items of its answer are written to the database as request rows.
 */
#include "Folivex/services/appeal/AppealRequest.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "FolIO/ILIRecord.h"
#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "Folivex/services/appeal/AppealDeal.h"
#include "Platform/ComError.h"
#include "Platform/Variant.h"
#include "SRC/VariantToString.h"

namespace {

std::string Field(ILIRecord* record, std::int32_t field) {
  Variant value;
  ThrowIfFailed(record->GetField(Variant(field), &value), ILIRecord::kIID);
  return VariantToString(value);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

AppealRecordFields ReadAppealRecordFields(ILIRecord* record) {
  AppealRecordFields fields;
  Variant id;
  ThrowIfFailed(record->GetField(Variant(0), &id), ILIRecord::kIID);
  // An id that does not read as an integer becomes 0.
  fields.liid = static_cast<std::int32_t>(IntegerOfVariant(id).value_or(0));
  fields.title = Field(record, 7);
  fields.author = Field(record, 16);
  fields.journal = Field(record, 23);
  fields.year = Field(record, 27);
  fields.volume = Field(record, 29);
  fields.issue = Field(record, 30);
  fields.pages = Field(record, 31);
  fields.accessNum = Field(record, 51);
  return fields;
}

bool IsMostlyChinese(std::string_view text) {
  std::size_t ascii = 0;
  std::size_t other = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes go into neither total. One Chinese
  // character outweighs nine ASCII ones (9 < 10) but not ten, and an empty text is not Chinese (0
  // < 0 fails).
  for (unsigned char c : text) {
    if (c < 0x80)
      ++ascii;
    else if ((c & 0xC0) != 0x80)  // the first byte of a character
      ++other;
  }
  return ascii < 10 * other;
}

std::string AppealPreviewLine(const AppealRecordFields& f) {
  std::string preview;
  if (!f.journal.empty()) preview += f.journal + "\r\n";
  if (!f.author.empty()) preview += f.author + "\r\n";
  preview += f.year;
  // An empty value takes its separator with it. Year 2001, volume 12, issue 3 and pages 45-50 give
  // "2001;12(3);45-50".
  const auto add = [&](const std::string& value, const char* lead) {
    if (value.empty()) return;
    if (!preview.empty()) preview += lead;
    preview += value;
  };
  add(f.volume, ";");
  if (!f.issue.empty()) preview += "(" + f.issue + ")";
  add(f.pages, ";");
  add(f.accessNum, ";");
  return preview;
}

std::optional<int> ParseAppealScore(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  // "12.9" and "12." give 12; ".5" has no digits before the point and gives nothing.
  if (!AllDigits(whole)) return std::nullopt;
  if (dot != std::string_view::npos && !text.substr(dot + 1).empty() && !AllDigits(text.substr(dot + 1)))
    return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
  // The text is all digits by now, so what can still fail is a number above the int range.
  if (ec != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
  return value;
}

namespace {

// One request of a submission, from its score to its reference.
std::string RequestRowText(const AppealRequestRow& row, const std::string& tid) {
  const AppealRecordFields& f = row.fields;
  std::string text = "score=" + std::to_string(row.score);
  text += "&lantype=" + std::string(row.chinese ? "1" : "2");
  text += "&publication=" + EncodeFormValue(f.journal);
  text += "&year=" + EncodeFormValue(f.year);
  text += "&volume=" + EncodeFormValue(f.volume);
  text += "&issue=" + EncodeFormValue(f.issue);
  text += "&pagenum=" + EncodeFormValue(f.pages);
  text += "&thesisTitle=" + EncodeFormValue(f.title);
  text += "&author=" + EncodeFormValue(f.author);
  text += "&pmid=" + (row.chinese || !AllDigits(f.accessNum) ? std::string() : f.accessNum);
  text += "&link=";
  // ParseAppealRefInfo takes the LIID back out of this form when the service returns it, which
  // ties an answer to its record.
  text += "&refinfo=" + EncodeFormValue(tid) + ":" + std::to_string(f.liid);
  return text;
}

std::string DateText(AppealDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace

std::string BuildFullReferRequest(const std::string& notes, AppealDate deadline, const std::string& tid,
                                  const std::vector<AppealRequestRow>& rows) {
  std::string text = "notes=" + EncodeFormValue(notes) + "&timelimit=" + DateText(deadline);
  // The same parameter names repeat for each row without an index, so only their order keeps a
  // row's values together.
  for (const AppealRequestRow& row : rows) text += "&" + RequestRowText(row, tid);
  return text;
}

std::string BuildStandardRequest(const AppealRequestRow& row, const std::string& tid, const std::string& notes,
                                 AppealDate deadline) {
  return RequestRowText(row, tid) + "&notes=" + EncodeFormValue(notes) + "&timelimit=" + DateText(deadline);
}

void SaveAppealRows(IUserTable* database, const std::vector<AppealReplyItem>& items) {
  for (const AppealReplyItem& item : items) {
    CComPtr<IAppeal> appeal;
    // Each item gets an object of its own; a failing call throws, and the items after it are not
    // written.
    ThrowIfFailed(database->NewAppeal(&appeal), IUserTable::kIID);
    ThrowIfFailed(appeal->PutValue(1, Variant::Integer(VT_UI4, item.liid)), IAppeal::kIID);
    ThrowIfFailed(appeal->PutValue(4, Variant::Integer(VT_UI4, item.thid)), IAppeal::kIID);
    ThrowIfFailed(appeal->PutValue(5, Variant(item.reftoken)), IAppeal::kIID);
    ThrowIfFailed(appeal->Save(), IAppeal::kIID);
  }
}

int SumAppealScores(const std::vector<AppealRequestRow>& rows) {
  // Summed in 64 bits and cut off at the int maximum: two rows of 2000000000 give 2147483647. A
  // sum wrapped to a negative number would pass the balance check of the request dialog.
  long long sum = 0;
  for (const AppealRequestRow& row : rows) sum += row.score;
  return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}
