#pragma once
// What the request dialogs decide before anything is sent: whether a record
// wants a Chinese full text, the preview line under its row, the points a
// row offers, and the form text of a submission (an "AppealRequest"). The
// values are percent-encoded whole, so that a "+" or "&" in a title reaches
// the service as typed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Folivex/services/appeal/AppealReply.h"

struct ILIRecord;
struct IUserTable;

// The fields of a record that a request carries.
struct AppealRecordFields {
  std::int32_t liid = 0;
  std::string title;      // 7
  std::string author;     // 16
  std::string journal;    // 23
  std::string year;       // 27
  std::string volume;     // 29
  std::string issue;      // 30
  std::string pages;      // 31
  std::string accessNum;  // 51
};
// Throws CComError when the engine fails.
AppealRecordFields ReadAppealRecordFields(ILIRecord* record);

// True when the characters below 128 are fewer than ten times the others.
bool IsMostlyChinese(std::string_view text);
// Journal, authors (each on a line of its own), then year; volume, issue,
// pages and access number.
std::string AppealPreviewLine(const AppealRecordFields& fields);

// The points typed into a row, cut toward zero; nothing for a text that is
// no plain non-negative number (empty, "abc", "1e9", "-5") or one beyond
// what an account can hold.
std::optional<int> ParseAppealScore(std::string_view text);

struct AppealRequestRow {
  AppealRecordFields fields;
  int score = 0;
  bool chinese = false;
};
struct AppealDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
// The form text of the request dialog for chosen records: notes, deadline,
// then each row; an English row's PubMed id goes only when it is all digits.
std::string BuildFullReferRequest(const std::string& notes, AppealDate deadline, const std::string& tid,
                                  const std::vector<AppealRequestRow>& rows);
// The form text of a request for one record typed in by hand: the row, then
// the notes and the deadline.
std::string BuildStandardRequest(const AppealRequestRow& row, const std::string& tid, const std::string& notes,
                                 AppealDate deadline);
int SumAppealScores(const std::vector<AppealRequestRow>& rows);

// One request row per request the service accepted; a failing engine call
// throws CComError.
void SaveAppealRows(IUserTable* database, const std::vector<AppealReplyItem>& items);
