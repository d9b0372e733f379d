#include "Folivex/ui/EngineProblems.h"

#include <array>

namespace {

// "“name”" for a name the engine quoted or not.
std::string Quoted(std::string_view name) {
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
    name = name.substr(1, name.size() - 2);
  return "“" + std::string(name) + "”";
}

struct NamedProblem {
  std::string_view prefix;  // the engine's words before the name
  std::string_view suffix;  // and after it
  std::string_view before;  // the user's words before the quoted name
  std::string_view after;   // and after it
  bool inStatement;
  bool quoted = true;  // a number is said without quotes
};

constexpr std::array kNamed{
    NamedProblem{"no such column: ", "", "没有", "这个字段", true},
    NamedProblem{"no such table: ", "", "没有", "这个表", true},
    NamedProblem{"no such function: ", "", "没有", "这个函数", true},
    NamedProblem{"no such collation sequence: ", "", "没有", "这个排序规则", true},
    NamedProblem{"ambiguous column name: ", "", "字段", "不明确", true},
    NamedProblem{"near ", ": syntax error", "", "附近有语法错误", true},
    NamedProblem{"unrecognized token: ", "", "无法识别", "", true},
    NamedProblem{"wrong number of arguments to function ", "", "函数", "的参数个数不对", true},
    NamedProblem{"misuse of aggregate: ", "", "聚合函数", "用法不对", true},
    NamedProblem{"misuse of aggregate function ", "", "聚合函数", "用法不对", true},
    NamedProblem{"unable to use function ", " in the requested context", "这里不能使用函数", "", true},
    NamedProblem{"sub-select returns ", " columns - expected 1", "子查询只能返回1列，这里返回了", "列", true, false},
};

struct PlainProblem {
  std::string_view engine;
  std::string_view user;
  bool inStatement;
};

constexpr std::array kPlain{
    PlainProblem{"incomplete input", "表达式不完整", true},
    PlainProblem{"string or blob too big", "文字或数据太长，超过了数据库允许的长度", true},
    PlainProblem{"integer overflow", "整数超出了允许的范围", true},
    PlainProblem{"malformed JSON", "JSON数据的格式不正确", true},
    PlainProblem{"row value misused", "括号中的多个值不能这样使用", true},
    PlainProblem{"too many SQL variables", "表达式中的参数太多", true},
    PlainProblem{"parser stack overflow", "表达式嵌套的层次太多", true},
    PlainProblem{"Expression tree is too large (maximum depth 1000)", "表达式嵌套的层次太多", true},
    PlainProblem{"database is locked", "数据库正被其他操作使用，请稍后再试", false},
    PlainProblem{"database table is locked", "数据库正被其他操作使用，请稍后再试", false},
    PlainProblem{"attempt to write a readonly database", "数据库是只读的，不能写入", false},
    PlainProblem{"database disk image is malformed", "数据库文件已经损坏", false},
    PlainProblem{"file is not a database", "这个文件不是数据库", false},
    PlainProblem{"database or disk is full", "磁盘已满", false},
    PlainProblem{"disk I/O error", "读写磁盘出错", false},
    PlainProblem{"unable to open database file", "无法打开数据库文件", false},
    PlainProblem{"interrupted", "操作已中断", false},
    PlainProblem{"out of memory", "内存不足", false},
};

}  // namespace

EngineProblemWords EngineProblem(std::string_view problem) {
  for (const PlainProblem& plain : kPlain)
    if (problem == plain.engine) return {std::string(plain.user), plain.inStatement, true};
  for (const NamedProblem& named : kNamed) {
    if (!problem.starts_with(named.prefix) || !problem.ends_with(named.suffix)) continue;
    if (problem.size() <= named.prefix.size() + named.suffix.size()) continue;
    const std::string_view name =
        problem.substr(named.prefix.size(), problem.size() - named.prefix.size() - named.suffix.size());
    return {std::string(named.before) + (named.quoted ? Quoted(name) : std::string(name)) + std::string(named.after),
            named.inStatement, true};
  }
  return {std::string(problem), false, false};
}

bool EngineWordsOnly(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
