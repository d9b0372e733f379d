// The statistics settings in "userconfig.xml".
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempProgramFolder.h"

namespace {

using Analyze::AnalyzeSettingsFile;
using Analyze::StoredAnalyzeSettings;

using Folivex::Test::ReadBytes;

// gtest builds a new fixture object for every test, so home_ starts anew each time. Tests that
// loop over cases share one home_ and must reset the file themselves.
class AnalyzeSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path Path() const { return home_.Path() / "userconfig.xml"; }
  Folivex::Test::TempProgramFolder home_;
};

// Load has to succeed in all three cases and also bring the missing element into the file.
TEST_F(AnalyzeSettingsTest, MissingFileOrElementIsCreatedWithChildFolders) {
  struct Case {
    const char* label;
    const char* content;  // null: no file
  } cases[] = {
      {"no file", nullptr},
      {"no element", "<userconfig><SETUP><QuickAccessControl/></SETUP><TipWnd/></userconfig>"},
      {"no SETUP", "<userconfig><TABRIBBONID>14</TABRIBBONID></userconfig>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The file written by the previous case would otherwise still be there. In the first case
    // there is nothing to remove, which std::filesystem::remove reports as false without throwing.
    std::filesystem::remove(Path());
    if (c.content) home_.WriteFile("userconfig.xml", c.content);
    AnalyzeSettingsFile file;
    ASSERT_TRUE(file.Load(Path()));
    EXPECT_EQ(file.Read(), StoredAnalyzeSettings{});
    EXPECT_TRUE(file.Read().includeChildFolders);
    // Save was not called, so whatever is in the file now was put there by Load.
    const std::string saved = ReadBytes(Path());
    EXPECT_NE(saved.find("INCLUDE_CHILD_FOLDER=\"TRUE\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("DISPLAYNUM=\"0\""), std::string::npos) << saved;
    // Only the second case contains TipWnd. The null check must come first, because a std::string
    // cannot be built from a null pointer.
    if (c.content && std::string(c.content).find("TipWnd") != std::string::npos) {
      EXPECT_NE(saved.find("TipWnd"), std::string::npos) << "the rest of the file is kept";
    }
  }
}

TEST_F(AnalyzeSettingsTest, MalformedFileIsNeitherReadNorOverwritten) {
  // ANALYZE is still open when SETUP closes, so this is not well-formed XML.
  const std::string broken = "<userconfig><SETUP><ANALYZE DISPLAYNUM=\"1\"></SETUP>";
  home_.WriteFile("userconfig.xml", broken);
  AnalyzeSettingsFile file;
  EXPECT_FALSE(file.Load(Path()));
  EXPECT_EQ(ReadBytes(Path()), broken);
}

TEST_F(AnalyzeSettingsTest, ReadsWhatWasStored) {
  // Number 1 gives limit 50, while 3 and 7 both give -1. Text that is no number and a missing
  // attribute both read as 0, which gives 20.
  struct Case {
    const char* attributes;
    int displayNumber;
    int limit;
  } cases[] = {
      {"DISPLAYNUM=\"1\"", 1, 50}, {"DISPLAYNUM=\"3\"", 3, -1}, {"DISPLAYNUM=\"7\"", 7, -1},
      {"DISPLAYNUM=\"abc\"", 0, 20}, {"", 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    home_.WriteFile("userconfig.xml", std::string("<userconfig><SETUP><ANALYZE INCLUDE_CHILD_FOLDER=\"true\" ") +
                                          c.attributes +
                                          " USEFILTER=\"TRUE\"><FILTER_VACABULARY>Cancer</FILTER_VACABULARY>"
                                          "<OTHER>癌症</OTHER></ANALYZE></SETUP></userconfig>");
    AnalyzeSettingsFile file;
    ASSERT_TRUE(file.Load(Path()));
    const StoredAnalyzeSettings stored = file.Read();
    EXPECT_FALSE(stored.includeChildFolders) << "only TRUE exactly";
    EXPECT_EQ(stored.displayNumber, c.displayNumber);
    EXPECT_EQ(Analyze::DisplayLimit(stored.displayNumber), c.limit);
    EXPECT_EQ(stored.words, (std::vector<std::string>{"Cancer", "癌症"})) << "every child, whatever its name";
    // Stored words keep their letter case and only the converted settings are in lower case:
    // "Cancer" is stored, "cancer" is what the filter gets.
    EXPECT_EQ(Analyze::ToAnalyzeSettings(stored).filterWords, (std::vector<std::string>{"cancer", "癌症"}));
  }
}

TEST_F(AnalyzeSettingsTest, RoundTripAndAddedWords) {
  AnalyzeSettingsFile file;
  ASSERT_TRUE(file.Load(Path()));
  const StoredAnalyzeSettings wanted{false, true, 3, true, {"Tumour", "", "癌"}};
  // Write changes only the loaded document; the separate objects after it prove that Save brought
  // the words to disk.
  file.Write(wanted);
  ASSERT_TRUE(file.Save());
  AnalyzeSettingsFile again;
  ASSERT_TRUE(again.Load(Path()));
  EXPECT_EQ(again.Read(), wanted) << "an empty word is kept";
  // "Tumour" is already stored, while "tumour" and "新词" are not, so two words are added, behind
  // the existing ones.
  EXPECT_EQ(again.AddFilterWords({"Tumour", "tumour", "新词"}), 2) << "equal names only, letter case counts";
  ASSERT_TRUE(again.Save());
  AnalyzeSettingsFile third;
  ASSERT_TRUE(third.Load(Path()));
  EXPECT_EQ(third.Read().words, (std::vector<std::string>{"Tumour", "", "癌", "tumour", "新词"}));
}

TEST_F(AnalyzeSettingsTest, FailedSaveIsReported) {
  AnalyzeSettingsFile file;
  ASSERT_TRUE(file.Load(Path()));
  file.Write({true, false, 1, false, {"x"}});
  // Load created a regular file here, and a folder of the same name can only be made once it is
  // gone.
  std::filesystem::remove(Path());
  std::filesystem::create_directory(Path());  // a folder where the file goes
  EXPECT_FALSE(file.Save());
  // This removes the folder, which works only while it is empty.
  std::filesystem::remove(Path());
}

TEST_F(AnalyzeSettingsTest, FilterWordLookups) {
  const std::vector<std::string> words{"Cancer", "canal", "Tumour"};
  // The result is the index of the first match: "CAN" begins both "Cancer" and "canal" and gives
  // 0, while "cana" passes over "Cancer" and gives 1.
  EXPECT_EQ(Analyze::FindFilterWord(words, "CAN"), 0);
  EXPECT_EQ(Analyze::FindFilterWord(words, "cana"), 1);
  EXPECT_EQ(Analyze::FindFilterWord(words, "mour"), -1) << "beginnings only";
  EXPECT_TRUE(Analyze::ContainsFilterWord(words, "tumour"));
  EXPECT_FALSE(Analyze::ContainsFilterWord(words, "tumou"));
}

}  // namespace
