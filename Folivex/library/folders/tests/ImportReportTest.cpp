// What an import into a folder tells the user, for each way the engine ends.
#include <gtest/gtest.h>

#include "Folivex/library/folders/ImportReport.h"

namespace {

// Feeds DescribeImport a table of outcomes, each an HRESULT, a count of stored records and the
// engine's own text, and compares the report's words and warning flag with those expected.
TEST(ImportReport, EachEndOfAnImport) {
  const struct {
    const char* label;
    HRESULT ran;
    std::int32_t imported;
    const char* engineText;
    const char* text;  // null: nothing is told
    bool warning;
  } cases[] = {
      {"all stored", S_OK, 3, "", "导入已经完成，本次一共导入3条题录。", false},
      {"an older text is no account of this import", S_OK, 1, "旧的错误", "导入已经完成，本次一共导入1条题录。", false},
      {"losses told by the engine", S_FALSE, 2, "导入了2条题录，有1处内容没有导入：\n第7行：……",
       "导入了2条题录，有1处内容没有导入：\n第7行：……", true},
      {"cancelled in the dialog", S_FALSE, 0, "", nullptr, false},
      {"cancelled while it ran", E_ABORT, 0, "导入已取消，没有导入任何题录", nullptr, false},
      {"a file without records", S_OK, 0, "", "导入已经完成，本次没有新的题录导入到数据库。", true},
      {"unreadable file", E_FAIL, 0, "picture.png无法导入，没有导入任何题录：不是题录文件",
       "picture.png无法导入，没有导入任何题录：不是题录文件", true},
      {"failure without words", E_UNEXPECTED, 0, "", "导入失败，没有导入任何题录。", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<ImportReport> report = DescribeImport(c.ran, c.imported, c.engineText);
    // An empty optional must go with a null text. ASSERT ends the test on a mismatch, since the
    // text comparison below must not be given a null pointer.
    ASSERT_EQ(report.has_value(), c.text != nullptr);
    if (!report) continue;
    EXPECT_EQ(report->text, c.text);
    EXPECT_EQ(report->warning, c.warning);
    // Whatever the engine's text was, the word must not get through to the user.
    EXPECT_EQ(report->text.find("Exception"), std::string::npos);
  }
}

}  // namespace
