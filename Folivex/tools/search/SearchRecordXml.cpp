/*
 * Moves a local search between three forms: the dialog's values, a tagSearchRecord and a RECORD
 * element. MakeSearchRecord takes the values into a record and WriteSearchRecordXml puts it into
 * the DOM; on recall ReadSearchRecordXml fills a record and ApplySearchRecord moves it into the
 * values. Flags travel as the texts "TRUE" and "FALSE", and scope and date kind as their displayed
 * texts, so the reading side compares exact strings. Folders are looked up in the database both
 * when a record is made and when it is applied, since some may be gone by then.
 */
#include "Folivex/tools/search/SearchRecordXml.h"

#include "FolIO/ILIFolder.h"
#include "Folivex/tools/search/LocalSearchSql.h"
#include "Folivex/tools/search/SearchPolicyXml.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "SRC/DomNodeList.h"

namespace {

constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

const char* TrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }

// A date that cannot be formatted is stored as an empty text.
std::string TimeText(double oleDate) { return FormatOleDate(oleDate, kTimeFormat).value_or(""); }

std::string Text(const CDomNode& node, std::string_view attribute) {
  return node.GetAttribute(attribute).GetWideText();
}

std::vector<std::string> CheckedTexts(const std::vector<SearchListItem>& items) {
  std::vector<std::string> texts;
  for (const SearchListItem& item : items)
    if (item.Checked) texts.push_back(item.Text);
  return texts;
}

std::string FolderPath(IUserTable* database, std::int32_t id, bool& exists) {
  CComPtr<ILIFolder> folder;
  exists = false;
  // A failed or empty lookup means the folder is gone and is reported through exists, whereas a
  // failing GetPath on a found folder throws. The flag is set last, so it is true only once a path
  // was read.
  if (FAILED(database->GetFolder(id, &folder)) || !folder) return {};
  std::string path;
  ThrowIfFailed(folder->GetPath(&path), ILIFolder::kIID);
  exists = true;
  return path;
}

}  // namespace

// The empty element gives Record() a root to return before anything is written.
CSearchRecordDocument::CSearchRecordDocument() { document_.LoadXml("<RECORD></RECORD>"); }

const char* ScopeText(int scope) {
  switch (scope) {
    case kScopeCurrentFolder:
      return "当前目录";
    case kScopeAllRecords:
      return "全部目录";
    // Each other value counts as selected folders, just as ApplySearchRecord treats an unknown
    // scope text.
    default:
      return "选择目录";
  }
}

void WriteSearchRecordXml(const CSearchRecordDocument& document, const tagSearchRecord& record, const CDomNode& node) {
  // The holder should be fresh: rows, lists and folders are appended, so a second write would add
  // them again.
  CDomNode root = document.Record();
  root.SetAttributeString("RESULTNUM", record.ResultNum);
  root.SetAttributeString("FULLFILE", record.FullFile);
  root.SetAttributeString("ABSTRACT", record.Abstract);
  root.SetAttributeString("HASNOTE", record.HasNote);
  root.SetAttributeString("FAVORITE", record.Favorite);
  root.SetAttributeString("CREATE_MODIFY_TIME", record.CreateModifyTime);
  // The three time attributes are written only with the flag set, and ReadSearchRecordXml looks
  // for them under the same condition.
  if (record.CreateModifyTime == "TRUE") {
    root.SetAttributeString("TIMETYPE", record.TimeType);
    root.SetAttributeString("TIMESTART", record.TimeStart);
    root.SetAttributeString("TIMEEND", record.TimeEnd);
  }
  root.SetAttributeString("DIRTYPE", record.DirType);
  // Only "-1" leaves both years out; an empty start is still written, and ApplySearchRecord takes
  // an empty start as years off.
  if (record.PubYearStart != "-1") {
    root.SetAttributeString("PUBYEARS", record.PubYearStart);
    root.SetAttributeString("PUBYEARE", record.PubYearEnd);
  }
  root.SetAttributeString("TIME", record.Time);
  for (const tagSearchCondition& row : record.Rows) {
    CDomNode element = root.AppendElement("ROW");
    element.SetAttributeString("CONDITION", LocalSearchSql::ConnectorToText(row.Connector));
    element.SetAttributeString("FIELDCAPTION", row.FieldCaption);
    element.SetAttributeString("PIPEIDU", row.Match);
    element.SetAttributeString("KEY", row.Term);
  }
  root.AppendElement("REMARK");
  CDomNode states = root.AppendElement("READSTATUS");
  for (const std::string& text : record.ReadStatus) states.AppendElement("ITEM").SetText(text);
  CDomNode labels = root.AppendElement("CLASSLABEL");
  for (const std::string& text : record.ClassLabel) labels.AppendElement("ITEM").SetText(text);
  // ReadSearchRecordXml finds this element by the name NODE, so a node under another name is not
  // read back.
  if (!node.IsNull()) root.AppendChild(node);
  for (const auto& [id, path] : record.Folders) {
    CDomNode dir = root.AppendElement("DIR");
    dir.SetAttributeInt("FOLDERID", id);
    dir.SetAttributeString("PATH", path);
  }
}

void ReadSearchRecordXml(const CDomNode& entry, tagSearchRecord& record, const std::vector<std::string>& readMarks) {
  const CDomNode root = entry.GetChildElement("RECORD");
  // Without a RECORD child the record keeps what it held. Otherwise rows and lists are appended to
  // it, so callers should pass a fresh record.
  if (root.IsNull()) return;
  record.ResultNum = Text(root, "RESULTNUM");
  record.FullFile = Text(root, "FULLFILE");
  record.Abstract = Text(root, "ABSTRACT");
  record.HasNote = Text(root, "HASNOTE");
  record.Favorite = Text(root, "FAVORITE");
  record.CreateModifyTime = Text(root, "CREATE_MODIFY_TIME");
  if (record.CreateModifyTime == "TRUE") {
    record.TimeType = Text(root, "TIMETYPE");
    record.TimeStart = Text(root, "TIMESTART");
    record.TimeEnd = Text(root, "TIMEEND");
  }
  record.DirType = Text(root, "DIRTYPE");
  record.PubYearStart = Text(root, "PUBYEARS");
  record.PubYearEnd = Text(root, "PUBYEARE");
  record.Time = Text(root, "TIME");
  for (const CDomNode& row : root.GetChildElements("ROW"))
    record.Rows.push_back({Text(row, "CONDITION"), Text(row, "FIELDCAPTION"), Text(row, "PIPEIDU"), Text(row, "KEY")});
  for (const CDomNode& dir : root.GetChildElements("DIR")) {
    const auto id = dir.GetAttribute("FOLDERID").GetValue().ToInt32();
    // An id that is no number or is -1 is skipped; for a repeated id the later path wins.
    if (id && *id != -1) record.Folders[*id] = Text(dir, "PATH");
  }
  record.Node = root.GetChildElement("NODE");
  for (const CDomNode& item : root.GetChildElement("READSTATUS").GetChildElements("ITEM"))
    record.ReadStatus.push_back(item.GetText().GetWideText());
  for (const CDomNode& item : root.GetChildElement("CLASSLABEL").GetChildElements("ITEM"))
    record.ClassLabel.push_back(item.GetText().GetWideText());
  // Older records kept one read state as a number on the element.
  if (const auto old = root.GetAttribute("READSTATUS").GetValue().ToInt32()) {
    static const char* const kStates[] = {"未读", "已读", "精华"};
    if (*old >= 0 && *old <= 2)
      record.ReadStatus.push_back(kStates[*old]);
    else if (*old >= 3 && *old <= 7 && static_cast<std::size_t>(*old - 3) < readMarks.size())
      record.ReadStatus.push_back(readMarks[*old - 3]);
  }
}

tagSearchRecord MakeSearchRecord(const LocalSearchValues& values, const std::vector<tagSearchCondition>& rows,
                                 int count, int firstYear, int lastYear, IUserTable* database, double now) {
  tagSearchRecord record;
  record.ResultNum = std::to_string(count);
  record.Time = TimeText(now);
  // A year of 0 means off and leaves the record's initial text in place.
  if (firstYear != 0) record.PubYearStart = std::to_string(firstYear);
  if (lastYear != 0) record.PubYearEnd = std::to_string(lastYear);
  record.FullFile = TrueFalse(values.FullText);
  record.Abstract = TrueFalse(values.Abstract);
  record.HasNote = TrueFalse(values.Note);
  record.Favorite = TrueFalse(values.Favourite);
  record.CreateModifyTime = TrueFalse(values.DateRange);
  record.DirType = ScopeText(values.Scope);
  if (values.DateRange) {
    record.TimeType = DateKindText(values.DateKind);
    record.TimeStart = TimeText(values.DateStart);
    record.TimeEnd = TimeText(values.DateEnd);
  }
  record.ReadStatus = CheckedTexts(values.ReadStates);
  record.ClassLabel = CheckedTexts(values.ClassLabels);
  record.Rows = rows;
  // Other scopes and a null database add no folders; a selected folder that is gone is left out.
  if (values.Scope == kScopeSelectedFolders && database)
    for (const auto& folder : values.Folders) {
      bool exists = false;
      const std::string path = FolderPath(database, folder.first, exists);
      if (exists) record.Folders[folder.first] = path;
    }
  return record;
}

std::string SearchSummary(const tagSearchRecord& record, const std::string& expression) {
  std::string summary;
  bool first = true;
  for (const tagSearchCondition& row : record.Rows) {
    if (row.Term.empty()) continue;
    // The flag follows the first row with a term, not row 0, so an empty top row leaves no leading
    // connector. Terms a and b joined by 与 give "检索词=a[...]+与+b[...]".
    if (first)
      summary += "检索词=" + row.Term + "[" + row.FieldCaption + "(" + row.Match + ")]";
    else
      summary += "+" + row.Connector + "+" + row.Term + "[" + row.FieldCaption + "(" + row.Match + ")]";
    first = false;
  }
  if (!record.PubYearStart.empty())
    summary += " & 最小出版年=" + record.PubYearStart + " & 最大出版年=" + record.PubYearEnd;
  summary += " & 目录=" + record.DirType;
  if (record.FullFile == "TRUE") summary += " & 检索有全文的";
  if (record.Abstract == "TRUE") summary += " & 检索有摘要的";
  if (record.HasNote == "TRUE") summary += " & 检索有笔记的";
  if (record.Favorite == "TRUE") summary += " & 检索所收藏的";
  if (record.CreateModifyTime == "TRUE")
    summary += " & " + record.TimeType + ":" + record.TimeStart + "到" + record.TimeEnd;
  if (!expression.empty()) summary += " & 检索式=" + expression;
  return summary;
}

void FillConditionRows(const std::vector<tagSearchCondition>& rows, std::vector<SearchGridRow>& grid) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Positions are kept: with a one-row grid and terms in conditions 0 and 2, rows 1 and 2 are
    // added as defaults and row 2 is then overwritten.
    if (rows[i].Term.empty()) continue;
    while (grid.size() <= i) grid.push_back({"与", kAllFields, kMatchFuzzy, ""});
    grid[i] = {rows[i].Connector, rows[i].FieldCaption, rows[i].Match, rows[i].Term};
  }
}

std::vector<std::string> ApplySearchRecord(const tagSearchRecord& record, LocalSearchValues& values,
                                           IUserTable* database, double now) {
  values.DateRange = record.CreateModifyTime == "TRUE";
  if (values.DateRange) {
    // Each text other than the one for creation selects kind 1, and a time text that does not
    // parse falls back to now.
    values.DateKind = record.TimeType == "创建时间" ? 0 : 1;
    values.DateStart = ParseOleDateText(record.TimeStart).value_or(now);
    values.DateEnd = ParseOleDateText(record.TimeEnd).value_or(now);
  } else {
    values.DateKind = 0;
    values.DateStart = values.DateEnd = now;
  }
  values.PubYears = !record.PubYearStart.empty();
  values.YearFrom = values.PubYears ? record.PubYearStart : YearText(now);
  values.YearTo = values.PubYears ? record.PubYearEnd : YearText(now);
  values.FullText = record.FullFile == "TRUE";
  values.Abstract = record.Abstract == "TRUE";
  values.Note = record.HasNote == "TRUE";
  values.Favourite = record.Favorite == "TRUE";
  // Rows for which the record has no term keep what they held, so terms of an earlier search stay
  // unless the caller clears them.
  FillConditionRows(record.Rows, values.Rows);
  values.Scope = record.DirType == "当前目录" ? kScopeCurrentFolder
                 : record.DirType == "全部目录" ? kScopeAllRecords
                                                : kScopeSelectedFolders;
  values.Folders.clear();
  std::vector<std::string> missing;
  if (values.Scope == kScopeSelectedFolders)
    for (const auto& [id, storedPath] : record.Folders) {
      bool exists = false;
      // Without a database each folder counts as missing. The stored path is returned for a
      // missing one, because no current path can be looked up.
      const std::string path = database ? FolderPath(database, id, exists) : std::string();
      if (exists)
        values.Folders.emplace_back(id, path);
      else
        missing.push_back(storedPath);
    }
  SetCheckedTexts(values.ReadStates, record.ReadStatus);
  SetCheckedTexts(values.ClassLabels, record.ClassLabel);
  return missing;
}
