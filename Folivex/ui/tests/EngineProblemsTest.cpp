#include "Folivex/ui/EngineProblems.h"

#include <gtest/gtest.h>

#include "FolIO/tests/SqlFixtures.h"
#include "Platform/ComError.h"
#include "tests/support/TempProgramFolder.h"

namespace {

TEST(EngineProblems, TheEnginesWordsBecomeTheUsers) {
  const struct {
    const char* engine;
    const char* user;
    bool inStatement;
    bool known;
  } cases[] = {
      {"no such column: zzqxw", "没有“zzqxw”这个字段", true, true},
      {"no such table: main.x", "没有“main.x”这个表", true, true},
      {"near \"zzq\": syntax error", "“zzq”附近有语法错误", true, true},
      {"unrecognized token: \"'abc\"", "无法识别“'abc”", true, true},
      {"incomplete input", "表达式不完整", true, true},
      {"wrong number of arguments to function upper()", "函数“upper()”的参数个数不对", true, true},
      {"sub-select returns 2 columns - expected 1", "子查询只能返回1列，这里返回了2列", true, true},
      {"string or blob too big", "文字或数据太长，超过了数据库允许的长度", true, true},
      {"no such collation sequence: nosuch", "没有“nosuch”这个排序规则", true, true},
      {"unable to use function MATCH in the requested context", "这里不能使用函数“MATCH”", true, true},
      {"integer overflow", "整数超出了允许的范围", true, true},
      {"malformed JSON", "JSON数据的格式不正确", true, true},
      {"database is locked", "数据库正被其他操作使用，请稍后再试", false, true},
      {"database or disk is full", "磁盘已满", false, true},
      // Unknown words, and known words that are only part of a text, stay,
      // marked unknown: a caller that knows they are the engine's says them
      // in a general Chinese text of its own.
      {"no such column: ", "no such column: ", false, false},
      {"the database is locked now", "the database is locked now", false, false},
      {"打开文件失败", "打开文件失败", false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    const EngineProblemWords words = EngineProblem(c.engine);
    EXPECT_EQ(words.text, c.user) << c.engine;
    EXPECT_EQ(words.inStatement, c.inStatement) << c.engine;
    EXPECT_EQ(words.known, c.known) << c.engine;
  }
  // Which texts are the engine's words only.
  EXPECT_TRUE(EngineWordsOnly("the database is locked now"));
  EXPECT_FALSE(EngineWordsOnly("打开文件失败"));
  EXPECT_FALSE(EngineWordsOnly("没有“x”这个字段"));
  EXPECT_FALSE(EngineWordsOnly(""));
}

// The engine's own texts, as a real database gives them to the program.
TEST(EngineProblems, ARealEnginesTextsAreKnown) {
  const struct {
    const char* statement;
    const char* user;
  } cases[] = {
      {"SELECT zzqxw FROM t", "没有“zzqxw”这个字段"},
      {"SELECT a FROM zzqxw", "没有“zzqxw”这个表"},
      {"SELECT a FROM t WHERE (a = ", "表达式不完整"},
      {"SELECT a FROM t WHERE a = = 1", "“=”附近有语法错误"},
      {"SELECT zzqxw(a) FROM t", "没有“zzqxw”这个函数"},
  };
  Folivex::Test::TempProgramFolder home;
  FolIO::Test::MakeDatabaseFromSql(home.Path() / "words.db", "CREATE TABLE t(a);");
  const CComPtr<ISqlDatabase> database = FolIO::Test::OpenSqlDatabase(home.Path() / "words.db");
  for (const auto& c : cases) {
    TakeErrorInfo();
    CComPtr<ISqlRecordset> rows;
    ASSERT_TRUE(FAILED(database->QuerySelect(c.statement, {}, &rows))) << c.statement;
    const std::optional<ErrorInfo> error = TakeErrorInfo();
    ASSERT_TRUE(error) << c.statement;
    const EngineProblemWords words = EngineProblem(error->description);
    EXPECT_EQ(words.text, c.user) << error->description;
    EXPECT_TRUE(words.inStatement) << error->description;
  }
}

}  // namespace
