#include "Folivex/tools/search/LocalSearchSql.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "FolIO/FolderTree.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/IdList.h"
#include "FolIO/LikePattern.h"
#include "FolIO/LiteratureFields.h"
#include "Folivex/ui/EngineProblems.h"
#include "Platform/ComError.h"

namespace {

constexpr std::array<std::string_view, 8> kWordListFields = {
    "Theme", "ThemeTrans", "Keyword", "KWTrans", "Author", "AuthorTrans", "Editor", "EditorTrans"};

// Fields whose values are numbers, dates or links, which a term typed for
// "所有字段" cannot mean.
constexpr std::array<std::string_view, 13> kNeverSearched = {
    "Type",  "PubYear",    "TotalVol", "PageNum",          "TotalPage", "PubDate",   "AccessTime",
    "ExFullFile", "ExUrl", "ExAllFolder", "ExCorrelatedFile", "ExImage", "ClassLabel"};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// What a field name means in SQL: a column of the record, the record's note,
// or nothing the search can compare.
struct SearchColumn {
  bool note = false;
  std::string column;
};

std::optional<SearchColumn> ColumnOf(std::string_view name) {
  const auto field = FolIO::FindField(name);
  if (!field) return std::nullopt;
  switch (field->storage) {
    case FolIO::FieldStorage::Note:
      return SearchColumn{true, {}};
    case FolIO::FieldStorage::Integer:
    case FolIO::FieldStorage::Date:
    case FolIO::FieldStorage::Text:
      return SearchColumn{false, std::string(field->column)};
    default:
      return std::nullopt;
  }
}


std::string ClauseFor(const SearchColumn& column, bool wordList, std::string_view term, bool exact,
                      SqlParams& params) {
  if (exact) {
    params.emplace_back(std::string(term));
    if (column.note) return "Literature.NOID IN (SELECT NOID FROM Note WHERE Content=?)";
    if (wordList) return "MatchWord(Literature." + column.column + ",?)";
    return "Literature." + column.column + "=?";
  }
  params.emplace_back(FolIO::ContainsPattern(term));
  if (column.note) return "Literature.NOID IN (SELECT NOID FROM Note WHERE Content LIKE ? ESCAPE '\\')";
  return "Literature." + column.column + " LIKE ? ESCAPE '\\'";
}

std::string IdText(const std::vector<std::int32_t>& ids) { return FolIO::JoinIds(ids); }

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

enum class Enclosure { Enclosed, Incomplete, Leaves };

// Whether the expression keeps to its own parentheses: every "(" outside
// literals, quoted names and comments closed in order, no literal or block
// comment left open (either would take the conditions after it along), and
// no ";" that would end it. One that stops inside a literal, a comment or
// a parenthesis is incomplete; one with a ")" or ";" of its own leaves.
// `closes` receives whether the expression has a ")" of its own.
// `stray`, when given, is set to the byte offset of a ")" that closes more
// than was opened; npos when the expression leaves by a ";" or not at all.
Enclosure EnclosureOf(std::string_view text, bool* closes = nullptr, std::size_t* stray = nullptr) {
  int depth = 0;
  if (closes) *closes = false;
  if (stray) *stray = std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = text.find(close, at + 1);
      if (end == std::string_view::npos) return Enclosure::Incomplete;
      at = end;  // a doubled quote reads as two literals side by side
    } else if (text.substr(at, 2) == "--") {
      at = text.find('\n', at);
      if (at == std::string_view::npos) break;
    } else if (text.substr(at, 2) == "/*") {
      at = text.find("*/", at + 2);
      if (at == std::string_view::npos) return Enclosure::Incomplete;
      ++at;
    } else if (c == '(') {
      ++depth;
    } else if ((c == ')' && --depth < 0) || c == ';') {
      if (stray && c == ')') *stray = at;
      return Enclosure::Leaves;
    } else if (c == ')' && closes) {
      *closes = true;
    }
  }
  return depth == 0 ? Enclosure::Enclosed : Enclosure::Incomplete;
}

// An expression that ends at a ")" with nothing open: the user reads where,
// counted in characters as typed.
std::string StrayParenthesisText(std::string_view expression, std::size_t at) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(expression[i]) & 0xC0) != 0x80) ++characters;
  return std::string(kExpressionFailurePrefix) + "第" + std::to_string(characters + 1) +
         "个字符的“)”前面没有对应的“(”，表达式在这里就结束了";
}

}  // namespace

LocalSearchSql::LocalSearchSql(ITemplate* type, IUserTable* database) : database_(database) {
  if (!type) ThrowIfFailed(E_POINTER, "no current literature type");
  std::int32_t count = 0;
  ThrowIfFailed(type->GetFieldCount(&count), ITemplate::kIID);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(type->GetField(Variant(i), &field), ITemplate::kIID);
    std::string name, caption;
    ThrowIfFailed(field->GetName(&name), ITemplateField::kIID);
    ThrowIfFailed(field->GetCaption(&caption), ITemplateField::kIID);
    fields_.emplace_back(std::move(name), std::move(caption));
  }
}

std::string LocalSearchSql::ConnectorToSql(std::string_view text) {
  if (text == "与") return "AND";
  if (text == "或") return "OR";
  if (text == "非") return "AND NOT";
  return {};
}

std::string LocalSearchSql::ConnectorToText(std::string_view sql) {
  if (sql == "AND") return "与";
  if (sql == "OR") return "或";
  if (sql == "AND NOT") return "非";
  return {};
}

bool LocalSearchSql::IsWordListField(std::string_view name) {
  return std::any_of(kWordListFields.begin(), kWordListFields.end(),
                     [&](std::string_view field) { return SameName(field, name); });
}

bool LocalSearchSql::IsNeverSearched(std::string_view name) {
  return std::any_of(kNeverSearched.begin(), kNeverSearched.end(),
                     [&](std::string_view field) { return SameName(field, name); });
}

int LocalSearchSql::YearOf(std::string_view text) {
  long long year = 0;
  for (const char c : text) {
    if (c == ',') continue;
    if (c < '0' || c > '9') break;
    year = year * 10 + (c - '0');
    if (year > 1000000000) break;  // a pasted run of digits stays an int
  }
  return static_cast<int>(year);
}

std::string LocalSearchSql::GetFieldName(std::string_view caption) const {
  for (const auto& [name, fieldCaption] : fields_)
    if (fieldCaption == caption) return name;
  return {};
}

std::string LocalSearchSql::GetFieldCaption(std::string_view name) const {
  for (const auto& [fieldName, caption] : fields_)
    if (fieldName == name) return caption;
  return {};
}

std::string LocalSearchSql::AllFieldsClause(std::string_view term, bool exact, SqlParams& params) const {
  std::vector<std::string> clauses;
  for (const auto& field : fields_) {
    if (IsNeverSearched(field.first)) continue;
    const auto column = ColumnOf(field.first);
    if (!column) continue;
    clauses.push_back(ClauseFor(*column, IsWordListField(field.first), term, exact, params));
  }
  if (clauses.empty()) return "0";
  return "(" + Join(clauses, " OR ") + ")";
}

std::string LocalSearchSql::FieldClause(std::string_view name, std::string_view term, bool exact,
                                        SqlParams& params) const {
  const auto column = name.empty() ? std::nullopt : ColumnOf(name);
  // A caption that names no field the engine stores searches all fields.
  if (!column) return AllFieldsClause(term, exact, params);
  return ClauseFor(*column, IsWordListField(name), term, exact, params);
}

std::vector<std::int32_t> LocalSearchSql::SubFolders(std::int32_t folderId) const {
  auto below = [this](std::int32_t id) {
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(database_->GetFolder(id, &folder), IUserTable::kIID);
    std::string ids;
    if (folder) ThrowIfFailed(folder->GetSubFolderIds(&ids), ILIFolder::kIID);
    return FolIO::ParseIdList(ids);
  };
  std::vector<std::int32_t> ids = below(folderId);
  if (folderId == kRecycleBinFolder) return ids;
  std::vector<std::int32_t> bin = below(kRecycleBinFolder);
  bin.push_back(static_cast<std::int32_t>(kRecycleBinFolder));
  std::erase_if(ids, [&](std::int32_t id) { return std::find(bin.begin(), bin.end(), id) != bin.end(); });
  return ids;
}

std::string LocalSearchSql::ScopeClause(const LocalSearchValues& values, std::string& message) const {
  std::vector<std::int32_t> ids;
  switch (values.Scope) {
    case kScopeCurrentFolder: {
      if (!values.CurrentNode.selected) {
        message = kMsgChooseFolder;
        return {};
      }
      if (values.CurrentNode.kind != 0) {
        message = kMsgFolderUnsupported;
        return {};
      }
      ids.push_back(values.CurrentNode.folderId);
      const auto below = SubFolders(values.CurrentNode.folderId);
      ids.insert(ids.end(), below.begin(), below.end());
      break;
    }
    case kScopeSelectedFolders:
      for (const auto& folder : values.Folders) {
        ids.push_back(folder.first);
        const auto below = SubFolders(folder.first);
        ids.insert(ids.end(), below.begin(), below.end());
      }
      break;
    default:
      // The whole library: every live record, none of the recycle bin's
      // (the folders deleted into it included).
      return "LIID IN (" + FolIO::LiveRecordsSql() + ")";
  }
  return "LIID IN (SELECT LIID FROM FolderNexus WHERE FOID IN (" + IdText(ids) + "))";
}

LocalSearchBuild LocalSearchSql::Build(const LocalSearchValues& values) const {
  LocalSearchBuild build;
  if (values.Scope == kScopeSelectedFolders && values.Folders.empty()) {
    build.Message = kMsgChooseFolder;
    return build;
  }
  SqlParams& params = build.Query.Params;
  std::vector<std::string> parts;

  if (!values.ExpressionMode) {
    std::string rows;
    for (const SearchGridRow& row : values.Rows) {
      const std::string connector = ConnectorToSql(row.Connector);
      const std::string name = GetFieldName(row.FieldCaption);
      build.Conditions.push_back({connector, row.FieldCaption, row.Match, row.Term});
      const bool fuzzy = row.Match == kMatchFuzzy;
      if (row.Term.empty() || (fuzzy && row.Term == "0")) continue;
      // An exact "0" searches every field, whatever field the row names.
      const bool allFields = name.empty() || (!fuzzy && row.Term == "0");
      const std::string clause =
          allFields ? AllFieldsClause(row.Term, !fuzzy, params) : FieldClause(name, row.Term, !fuzzy, params);
      if (rows.empty())
        rows = connector == "AND NOT" ? "NOT " + clause : clause;
      else
        rows += " " + (connector.empty() ? std::string("AND") : connector) + " " + clause;
    }
    if (!rows.empty()) parts.push_back("(" + rows + ")");
  }
  if (values.PubYears) {
    parts.push_back("PubYear>=? AND PubYear<=?");
    params.emplace_back(std::int32_t{YearOf(values.YearFrom)});
    params.emplace_back(std::int32_t{YearOf(values.YearTo)});
  }
  if (values.Abstract) parts.push_back("(Abstract NOT NULL AND Abstract!='')");
  std::vector<std::string> states;
  for (const SearchListItem& item : values.ReadStates)
    if (item.Checked) {
      states.push_back("ReadStatus=?");
      params.emplace_back(item.Value);
    }
  if (!states.empty()) parts.push_back("(" + Join(states, " OR ") + ")");
  if (values.Favourite)
    parts.push_back("LIID IN (SELECT LIID FROM FolderNexus WHERE FOID=" + std::to_string(static_cast<int>(kFavouritesFolder)) + ")");
  if (values.FullText) parts.push_back("LIID IN (SELECT LIID FROM Adjunct WHERE TableID=1 AND Tag&15=1)");
  if (values.Note) parts.push_back("NOID IN (SELECT NOID FROM Note WHERE Content!='')");
  if (values.DateRange) {
    const char* column = values.DateKind == 0 ? "CreateTime" : "ModifyTime";
    parts.push_back(std::string(column) + ">=? AND " + column + "<=?");
    params.emplace_back(std::floor(values.DateStart));
    params.emplace_back(std::floor(values.DateEnd) + 86399.0 / 86400.0);
  }
  const std::string scope = ScopeClause(values, build.Message);
  if (!build.Message.empty()) return build;
  parts.push_back(scope);
  std::vector<std::int32_t> labels;
  for (const SearchListItem& item : values.ClassLabels)
    if (item.Checked) labels.push_back(item.Value);
  if (!labels.empty())
    parts.push_back("LIID IN (SELECT LIID FROM ClassLabelNexus WHERE CLID IN (" + FolIO::Placeholders(labels.size()) +
                    "))");
  for (std::int32_t label : labels) params.emplace_back(label);
  if (!values.Filter.empty()) parts.push_back(AllFieldsClause(values.Filter, false, params));
  // Last, so that a "?" the user typed cannot take one of the values above;
  // the line break ends a "--" comment before the closing parenthesis.
  if (values.ExpressionMode && !values.Expression.empty()) {
    std::size_t stray = std::string_view::npos;
    switch (EnclosureOf(values.Expression, nullptr, &stray)) {
      case Enclosure::Enclosed: break;
      case Enclosure::Incomplete: build.Message = kMsgExpressionIncomplete; return build;
      case Enclosure::Leaves:
        build.Message = stray == std::string_view::npos ? std::string(kMsgExpressionRefused)
                                                          : StrayParenthesisText(values.Expression, stray);
        return build;
    }
    parts.push_back("LIID IN (SELECT LIID FROM Literature WHERE (" + values.Expression + "\n))");
  }

  build.Query.Sql = "SELECT LIID FROM Literature WHERE " + Join(parts, " AND ");
  return build;
}

std::vector<std::int32_t> RunLocalSearch(ISqlDatabase* connection, const LocalSearchQuery& query) {
  CComPtr<ISqlRecordset> rows;
  const HRESULT hr = connection->QuerySelect(query.Sql, query.Params, &rows);
  if (hr == E_ACCESSDENIED || hr == E_INVALIDARG) throw LocalSearchRefused();
  ThrowIfFailed(hr, ISqlDatabase::kIID);
  std::vector<std::int32_t> ids;
  const Variant column(std::int32_t{0});
  for (;;) {
    VARIANT_BOOL eof = VARIANT_TRUE;
    ThrowIfFailed(rows->IsEOF(&eof), ISqlRecordset::kIID);
    if (eof) break;
    Variant value;
    ThrowIfFailed(rows->GetValue(column, &value), ISqlRecordset::kIID);
    if (const auto id = value.ToInt32()) ids.push_back(*id);
    ThrowIfFailed(rows->MoveNext(), ISqlRecordset::kIID);
  }
  return ids;
}

std::optional<std::string> ExpressionFailureText(std::string_view expression, std::string_view engineText) {
  const EngineProblemWords words = EngineProblem(engineText);
  if (words.known && !words.inStatement) return std::nullopt;  // the database's, not the expression's
  if (!words.known && !EngineWordsOnly(engineText)) return std::nullopt;  // a text of the program's own
  // The statement closes the expression with ")": a complaint about that
  // one, when the expression has none of its own, means the expression
  // stopped before its end.
  bool closes = false;
  if (engineText == "near \")\": syntax error" && EnclosureOf(expression, &closes) == Enclosure::Enclosed && !closes)
    return std::string(kMsgExpressionIncomplete);
  return std::string(kExpressionFailurePrefix) + (words.known ? words.text : std::string(kExpressionUnknownProblem));
}
