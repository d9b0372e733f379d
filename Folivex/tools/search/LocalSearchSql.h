#pragma once
// LocalSearchSql: turns the values of the advanced local search into one
// query for the ids of the records found ("SELECT LIID FROM Literature
// WHERE ..."), with every text of the user bound as a value.
//
//   LocalSearchSql builder(GetSysManager()->m_pCurTemplate, database);
//   LocalSearchBuild build = builder.Build(values);
//   if (!build.Message.empty()) { show it; stop; }
//   std::vector<std::int32_t> ids = RunLocalSearch(connection, build.Query);
//
// Grid captions become columns through the current literature type; a
// column reaches SQL only when the engine knows it. Condition rows are
// joined from a list: the first emitted row drops its "AND"/"OR" ("AND NOT"
// becomes "NOT"). The expression box is the only SQL text a user types: it
// runs inside the one read-only statement of RunLocalSearch. Sub-folders
// never bring the recycle bin into a scope.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/tools/search/LocalSearchTypes.h"

struct LocalSearchQuery {
  std::string Sql;
  SqlParams Params;
};

struct LocalSearchBuild {
  // A message for the user ("请选择目录", ...): nothing was built.
  std::string Message;
  LocalSearchQuery Query;
  // One per grid row in row order, empty terms included (none in
  // expression mode).
  std::vector<tagSearchCondition> Conditions;
};

inline constexpr const char* kMsgChooseFolder = "请选择目录";
inline constexpr const char* kMsgFolderUnsupported = "当前目录不支持高级检索,请重新选择目录";
inline constexpr const char* kMsgExpressionRefused = "检索表达式只能是一个查询条件，请重新输入。";
inline constexpr const char* kExpressionFailurePrefix = "检索表达式有误：";
inline constexpr const char* kMsgExpressionIncomplete = "检索表达式有误：表达式不完整";
inline constexpr const char* kExpressionUnknownProblem = "数据库无法执行这个表达式，请检查其中的字段名、函数和运算符";
inline constexpr const char* kMatchFuzzy = "模糊";
inline constexpr const char* kMatchExact = "精确";
inline constexpr const char* kAllFields = "所有字段";


class LocalSearchSql {
 public:
  // `type` gives captions and names; `database` the folders of the scopes.
  LocalSearchSql(ITemplate* type, IUserTable* database);

  static std::string ConnectorToSql(std::string_view text);
  static std::string ConnectorToText(std::string_view sql);
  static bool IsWordListField(std::string_view name);
  // The fields an all-fields row leaves out.
  static bool IsNeverSearched(std::string_view name);
  // The number a year box means: "," removed, its leading digits, 0 without.
  static int YearOf(std::string_view text);

  // The name of the first field of the type whose caption is `caption`
  // exactly; empty when none (always for "所有字段").
  std::string GetFieldName(std::string_view caption) const;
  std::string GetFieldCaption(std::string_view name) const;
  // The type's fields in order: name and caption.
  const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }

  LocalSearchBuild Build(const LocalSearchValues& values) const;

 private:
  std::string AllFieldsClause(std::string_view term, bool exact, SqlParams& params) const;
  std::string FieldClause(std::string_view name, std::string_view term, bool exact, SqlParams& params) const;
  // The folders below `folderId` outside the recycle bin's branch.
  std::vector<std::int32_t> SubFolders(std::int32_t folderId) const;
  std::string ScopeClause(const LocalSearchValues& values, std::string& message) const;

  std::vector<std::pair<std::string, std::string>> fields_;
  IUserTable* database_;
};

// Runs the query in one read-only statement and returns the ids found, in
// the statement's order. An expression that would write or that holds a
// second statement throws LocalSearchRefused; other failures CComError.
std::vector<std::int32_t> RunLocalSearch(ISqlDatabase* connection, const LocalSearchQuery& query);

// What the user reads when the engine refused the statement of an
// expression search: "检索表达式有误：" and the problem in Chinese (a general
// text for a complaint this does not know), or "表达式不完整" for an
// expression that stopped before its end. Nothing for a problem that lies
// in the database rather than the expression, and for a text of the
// program's own.
std::optional<std::string> ExpressionFailureText(std::string_view expression, std::string_view engineText);

struct LocalSearchRefused : std::runtime_error {
  LocalSearchRefused() : std::runtime_error(kMsgExpressionRefused) {}
};
