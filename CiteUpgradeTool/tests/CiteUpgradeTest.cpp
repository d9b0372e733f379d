// One upgrade as the dialog's OK runs it: open, convert, write the target,
// tell the add-in; and what is left on disk when a step fails.
#include <gtest/gtest.h>

#include "CiteUpgradeTool/CiteUpgrade.h"
#include "CiteUpgradeTool/CiteUpgradeTexts.h"
#include "CiteUpgradeTool/ReferenceTypeMap.h"
#include "CiteUpgradeTool/tests/DocxFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WordAddinStandIn.h"

namespace {

using namespace CiteUpgradeTest;
using Folivex::Test::ReadBytes;
namespace fs = std::filesystem;

class CiteUpgradeTest : public testing::Test {
 protected:
  CiteUpgradeTest() {
    folder_.WriteFile("PluginConfig.xml", "<Config><AllTypes/></Config>");
    UsePrivateRuntimeFolder(folder_.Path(), runtime_);
  }

  fs::path Source(const std::string& body) {
    const fs::path path = folder_.Path() / "paper.docx";
    WriteZip(path, DocxParts(DocumentXml(body)));
    return path;
  }

  static std::string Citation() {
    return Para(TextRun("see ") + Field(OldCitation("<Title>T</Title>"), "[1]") + Field(" ADDIN BramblyNoteRef ", ""));
  }

  Folivex::Test::TempProgramFolder folder_;
  std::optional<Folivex::Test::ScopedEnv> runtime_;
};

TEST_F(CiteUpgradeTest, TheConvertedCopyKeepsEveryOtherPartAndTheResultText) {
  const fs::path source = Source(Citation());
  const std::string before = ReadBytes(source);
  const fs::path target = folder_.Path() / "paper_new.docx";
  const CiteUpgradeOutcome outcome = CCiteUpgrade().Run(source, target);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.report, "处理完成\n共更新 1 个Word域");
  EXPECT_EQ(ReadBytes(source), before);

  const Parts in = ReadZip(source), out = ReadZip(target);
  ASSERT_EQ(in.size(), out.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].first, in[i].first);
    if (in[i].first != "word/document.xml") {
      EXPECT_EQ(out[i].second, in[i].second) << in[i].first;
    }
  }
  const std::string story = MainStory(target);
  EXPECT_NE(story.find("> ADDIN BmFolivex2008REF:REF</w:instrText>"), std::string::npos) << story;
  EXPECT_NE(story.find("[1]"), std::string::npos);
  EXPECT_EQ(story.find("BramblyNote"), std::string::npos);
  const std::vector<std::string> data = FieldData(story);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_TRUE(data[0].starts_with("<BmFvNotes tag=\"BmFolivex2008\"><BmFvNote dbid=\"{")) << data[0];
}

// Nothing to upgrade is said as such, as a notice and not as a failure,
// and no copy is written.
TEST_F(CiteUpgradeTest, ADocumentWithoutOldFieldsIsSaidToHaveNone) {
  const fs::path source = Source(Para(Field(" PAGE ", "1") + TextRun("text")));
  const fs::path target = folder_.Path() / "copy.docx";
  const CiteUpgradeOutcome outcome = CCiteUpgrade().Run(source, target);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.notice, "没有可以转换的域");
  EXPECT_EQ(outcome.report, "处理完成\n共更新 0 个Word域");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(CiteUpgradeTest, InPlaceTheSourceIsReplacedWhole) {
  const fs::path source = Source(Citation());
  EXPECT_EQ(CCiteUpgrade().Run(source, source).error, "");
  EXPECT_EQ(FieldData(MainStory(source)).size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 3)
      << "a temporary file was left";
}

TEST_F(CiteUpgradeTest, AFailedConversionWritesNothing) {
  // Converts the first field, then fails as a broken document would.
  const CCiteUpgrade failing([](IDocFields& fields) -> CitationConversion {
    CitationConversion result = ConvertCitationFields(fields);
    result.failed = true;
    result.error = "planted";
    return result;
  });
  const fs::path source = Source(Citation());
  const std::string before = ReadBytes(source);
  const fs::path target = folder_.Path() / "new.docx";
  EXPECT_EQ(failing.Run(source, target).error, CiteUpgradeTexts::kConvertFailed);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(failing.Run(source, source).error, CiteUpgradeTexts::kConvertFailed);
  EXPECT_EQ(ReadBytes(source), before);
}

TEST_F(CiteUpgradeTest, DocumentsThatCannotBeConvertedAreReportedAndNothingIsWritten) {
  struct Case {
    const char* label;
    std::function<fs::path()> make;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"missing", [&] { return folder_.Path() / "none.docx"; }, CiteUpgradeTexts::kOpenFailed},
      {"not a zip", [&] { return folder_.WriteFile("text.docx", "plain text"); }, "不是有效的Word文档（.docx）"},
      {"zip cut short", [&] { fs::path p = Source(Citation()); fs::resize_file(p, fs::file_size(p) / 2); return p; },
       "不是有效的Word文档（.docx）"},
      {"entry leaving its folder",
       [&] { fs::path p = folder_.Path() / "slip.docx"; auto parts = DocxParts("<w:document/>");
             parts.push_back({"../../x", "x"}); WriteZip(p, parts); return p; },
       CiteUpgradeTexts::kUnsafeNames},
      {"binary format", [&] { return folder_.WriteFile("old.docx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest"); },
       CiteUpgradeTexts::kBinaryDoc},
      {"main story broken", [&] { fs::path p = folder_.Path() / "b.docx"; WriteZip(p, DocxParts("<w:document>")); return p; },
       CiteUpgradeTexts::kNoFields},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path target = folder_.Path() / "target.docx";
    const CiteUpgradeOutcome outcome = CCiteUpgrade().Run(c.make(), target);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.report, "");
    EXPECT_FALSE(fs::exists(target));
  }
  // A target in a folder that is not there.
  const CiteUpgradeOutcome outcome = CCiteUpgrade().Run(Source(Citation()), folder_.Path() / "no" / "x.docx");
  EXPECT_EQ(outcome.error, CiteUpgradeTexts::kSaveFailed);
}

TEST_F(CiteUpgradeTest, TheAddinIsToldOnceAfterSaving) {
  Folivex::Test::PrivateBus bus;
  Folivex::Test::WordAddinStandIn addin;
  addin.PublishSelf();
  const fs::path target = folder_.Path() / "told.docx";
  EXPECT_EQ(CCiteUpgrade().Run(Source(Citation()), target).error, "");
  EXPECT_TRUE(fs::exists(target));
  const auto calls = addin.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, 6);
  EXPECT_EQ(calls[0].type, "i");
}

TEST_F(CiteUpgradeTest, WithoutAnAddinTheConversionStillSucceeds) {
  Folivex::Test::PrivateBus bus;
  const fs::path target = folder_.Path() / "alone.docx";
  EXPECT_EQ(CCiteUpgrade().Run(Source(Citation()), target).error, "");
  EXPECT_TRUE(fs::exists(target));
}

TEST_F(CiteUpgradeTest, TheReplaceQuestionIsAskedOnlyForAnotherFileThatExists) {
  const std::string source = Source(Citation()).string();
  const std::string other = folder_.WriteFile("other.docx", "x").string();
  EXPECT_FALSE(NeedsReplaceQuestion(source, source));
  EXPECT_TRUE(NeedsReplaceQuestion(source, other));
  EXPECT_FALSE(NeedsReplaceQuestion(source, (folder_.Path() / "new.docx").string()));
}

TEST(CiteUpgradeNamesTest, TargetNames) {
  const std::vector<std::pair<std::string, std::string>> proposed = {
      {"/home/u/paper.doc", "/home/u/paper_new.doc"},
      {"/home/u/paper.v2.docx", "/home/u/paper.v2_new.docx"},
      {"/home/u/paper", "/home/u/paper_new"},
      {"/home/u.docs/paper", "/home/u.docs/paper_new"},
  };
  for (const auto& [source, target] : proposed) EXPECT_EQ(ProposeTargetPath(source), target);
  EXPECT_EQ(CompleteTargetPath("/t/out", "/s/in.docx"), "/t/out.docx");
  EXPECT_EQ(CompleteTargetPath("/t/out", "/s/in.doc"), "/t/out.doc");
  EXPECT_EQ(CompleteTargetPath("/t/out", "/s/in"), "/t/out.docx");
  EXPECT_EQ(CompleteTargetPath("/t/out.x", "/s/in.docx"), "/t/out.x");
}

}  // namespace
