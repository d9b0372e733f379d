#pragma once
// What the request input dialog decides before anything is stored or sent:
// which site a record link belongs to and which search plug-in reads it,
// whether the rows of the quick page and the form of the standard page may
// go, and the import of the records through a search plug-in. No window
// here; the engine calls run on the calling (user-interface) thread.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/ComBase.h"

struct IImportManage;
struct IUserTable;
struct ILIFolder;

enum class AppealSource { Cnki, Wanfang, Perioscan, PubMed };

struct AppealSourceInfo {
  const char* pluginId;  // the id of the site's search plug-in
  const char* siteName;     // as the wait text names the site
  const char* pluginLabel;  // as the search pages name the plug-in
};
const AppealSourceInfo& InfoOfAppealSource(AppealSource source);

// The hosts of the three sites whose record links the quick page takes:
// "folivexcfg.ini" [Quillet] CnkiHost, WanfangHost and PerioscanHost, with
// built-in values.
struct AppealSiteHosts {
  std::string cnki;
  std::string wanfang;
  std::string perioscan;
  static AppealSiteHosts Read();
};
// The site of a record link: an http(s) address without user or password,
// on any port, whose host is one of the sites' hosts exactly (letter case
// included). Nothing for any other text.
std::optional<AppealSource> SiteOfAppealLink(std::string_view link, const AppealSiteHosts& hosts);

inline constexpr int kMinEnglishAppealScore = 50;
inline constexpr int kMinChineseAppealScore = 20;
inline constexpr std::size_t kAppealFastRows = 5;
// PubMed ids are short numbers; a link or a typed field longer than these
// is no record's.
inline constexpr std::size_t kMaxPubMedIdLength = 12;
inline constexpr std::size_t kMaxAppealLinkLength = 2048;
inline constexpr std::size_t kMaxAppealFieldLength = 1000;

struct AppealFastRow {
  std::string entry;  // a PubMed id or a record link
  std::string score;
};
// The entries to submit: each entry once, with the score of its last row,
// ordered by the entry's text; the total of those scores.
struct AppealFastEntries {
  std::map<std::string, int> scores;
  int total = 0;
};
struct AppealInputError {
  std::size_t row = 0;
  bool onEntry = false;  // else the score field takes the focus
  std::string message;
};
std::variant<AppealFastEntries, AppealInputError> CheckAppealFastRows(
    bool english, const std::array<AppealFastRow, kAppealFastRows>& rows);

// The standard page's form, as typed.
struct AppealStandardForm {
  bool english = true;
  std::string score;
  std::string journal;
  std::string year;
  std::string volume;
  std::string issue;
  std::string pages;
  std::string title;
  std::string pmid;
  std::string authors;
  std::string notes;
};
struct AppealFormError {
  int control = 0;  // the field that takes the focus
  std::string message;
};
std::optional<AppealFormError> CheckAppealStandardForm(const AppealStandardForm& form);

// The records a search plug-in stored for a text: their ids as the task's
// result text gave them (read as numbers; anything else is passed over) and
// the task's imported count. A failure keeps the engine's or plug-in's text
// (empty when it gave none).
struct AppealImport {
  HRESULT hr = S_OK;
  std::string errorText;
  std::vector<std::int32_t> liids;
  std::int32_t count = 0;
};
// Runs the plug-in's search object with a new import task into `folder`:
// ImportFromText with PubMed ids, UpdateFromUrl with a record link.
AppealImport ImportAppealRecords(IImportManage* manage, IUserTable* database, ILIFolder* folder, AppealSource source,
                                 const std::string& text);

// The ids of a result text ("12,13"); parts that are no positive number are
// passed over.
std::vector<std::int32_t> ParseRecordIds(std::string_view text);
