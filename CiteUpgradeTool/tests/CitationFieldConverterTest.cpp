// Old citation fields into the current form, walked over real documents.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "CiteUpgradeTool/CitationFieldConverter.h"
#include "CiteUpgradeTool/DocxDocument.h"
#include "CiteUpgradeTool/ReferenceTypeMap.h"
#include "CiteUpgradeTool/tests/DocxFixture.h"
#include "Platform/TextCodec.h"
#include "SRC/DomDocument.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using namespace CiteUpgradeTest;
namespace fs = std::filesystem;

constexpr const char* kNewCode = " ADDIN BmFolivex2008REF:REF";

class ConverterTest : public testing::Test {
 protected:
  ConverterTest() {
    ResetReferenceTypeMap();
    SetReferenceTypeFailureHandler([this](const char* text) { failures_.push_back(text); });
    Config("<Config><AllTypes><Type oldid=\"007\" id=\"Journal\"/><Type oldid=\"12\" id=\"Book\"/></AllTypes></Config>");
  }
  ~ConverterTest() override {
    SetReferenceTypeFailureHandler(nullptr);
    ResetReferenceTypeMap();
  }

  void Config(const std::string& xml) { folder_.WriteFile("PluginConfig.xml", xml); }

  // Converts a document of these paragraphs; the fields' codes and data are
  // read back from the saved copy.
  CitationConversion Convert(const std::string& body) {
    const fs::path in = folder_.Path() / "in.docx";
    WriteZip(in, DocxParts(DocumentXml(body)));
    CDocxDocument document;
    EXPECT_EQ(document.Open(in), CDocxDocument::OpenResult::kOk);
    const CitationConversion result = ConvertCitationFields(document);
    const fs::path out = folder_.Path() / "out.docx";
    EXPECT_TRUE(document.SaveAs(out));
    CDocxDocument saved;
    EXPECT_EQ(saved.Open(out), CDocxDocument::OpenResult::kOk);
    codes_.clear();
    for (long i = 1; i <= saved.Count(); ++i) codes_.push_back(saved.Item(i)->GetCodeText());
    data_ = FieldData(MainStory(out));
    return result;
  }

  // The records of one field's data: each record's fields by id (the
  // second "PageNum" under "PageNum#2") and its dbid.
  struct NewRecord {
    std::string dbid;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string Value(const std::string& id) const {
      for (auto& [name, value] : fields)
        if (name == id) return value;
      return "(none)";
    }
  };
  static std::vector<NewRecord> Records(const std::string& data) {
    CDomDocument doc;
    EXPECT_TRUE(doc.LoadXml(data)) << data;
    EXPECT_EQ(doc.GetRoot().GetAttribute("tag").GetWideText(), "BmFolivex2008");
    std::vector<NewRecord> records;
    for (const CDomNode& note : doc.GetRoot().GetChildElements("BmFvNote")) {
      NewRecord record{note.GetAttribute("dbid").GetWideText(), {}};
      EXPECT_EQ(note.GetAttribute("recid").GetWideText(), "1");
      for (const CDomNode& field : note.GetChildElement("Data").GetChildElements("Field"))
        record.fields.emplace_back(field.GetAttribute("id").GetWideText(), field.GetText().GetWideText());
      records.push_back(std::move(record));
    }
    return records;
  }

  Folivex::Test::TempProgramFolder folder_;
  std::vector<std::string> failures_;
  std::vector<std::string> codes_;
  std::vector<std::string> data_;
};

TEST_F(ConverterTest, EmptyOldFieldsAreDeletedAndTheFieldAfterEachIsStillVisited) {
  const CitationConversion result = Convert(Para(Field(" ADDIN BRAMBLYNOTEREF ", "") + Field("addin BramblyNoteRef", "") +
                                                 Field(OldCitation("<Title>T</Title>")) + Field(" PAGE ", "2")));
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(result.report, "处理完成\n共更新 1 个Word域");
  EXPECT_EQ(codes_, (std::vector<std::string>{kNewCode, " PAGE "}));
}

TEST_F(ConverterTest, ConvertedRecordsCarryTheirValuesUnderTheNewIds) {
  Convert(Para(Field(OldCitation("<Count>2</Count><Title>T0</Title><Title1>T1</Title1><Title2>T2</Title2>"
                                 "<Title3>T3</Title3><Author1>A1</Author1><PYear2>1999</PYear2><pages>12-14</pages>"
                                 "<NumPages>300</NumPages><ISBN_ISSN>1234</ISBN_ISSN><Unknown>u</Unknown>"),
                     "[1-3]")));
  ASSERT_EQ(codes_, std::vector<std::string>{kNewCode});
  ASSERT_EQ(data_.size(), 1u);
  const std::vector<NewRecord> records = Records(data_[0]);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Value("Title"), "T0");
  EXPECT_EQ(records[1].Value("Title"), "T1");
  EXPECT_EQ(records[2].Value("Title"), "T2");
  EXPECT_EQ(records[1].Value("Author"), "A1");
  EXPECT_EQ(records[2].Value("PubYear"), "1999");
  EXPECT_EQ(records[0].Value("ISSN"), "1234");
  EXPECT_EQ(data_[0].find("T3"), std::string::npos);
  for (const NewRecord& record : records) {
    ASSERT_EQ(record.fields.size(), 45u);
    std::vector<std::string> ids;
    for (auto& [id, value] : record.fields) ids.push_back(id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "PageNum"), 2);
    EXPECT_TRUE(std::equal(ids.begin(), ids.end(), NewCitationFieldIds().begin()));
    EXPECT_TRUE(std::regex_match(record.dbid, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
        << record.dbid;
  }
  // Position 4 ("Pages") and position 31 ("NumPages") both write "PageNum".
  EXPECT_EQ(records[0].fields[4].second, "12-14");
  EXPECT_EQ(records[0].fields[31].second, "300");
  // Records without a reference id share one identity.
  EXPECT_EQ(records[0].dbid, records[1].dbid);
}

TEST_F(ConverterTest, OneIdentityPerReferenceIdAcrossTheDocument) {
  Convert(Para(Field(OldCitation("<Count>1</Count><ReferenceID>r1</ReferenceID><ReferenceID1>r2</ReferenceID1>"))) +
          Para(Field(OldCitation("<Count>1</Count><ReferenceID>r2</ReferenceID><Title1>no id</Title1>"))) +
          Para(Field(OldCitation("<Title>no id either</Title>"))));
  ASSERT_EQ(data_.size(), 3u);
  const auto first = Records(data_[0]), second = Records(data_[1]), third = Records(data_[2]);
  EXPECT_NE(first[0].dbid, first[1].dbid);
  EXPECT_EQ(first[1].dbid, second[0].dbid);
  EXPECT_EQ(second[1].dbid, third[0].dbid);
  EXPECT_EQ(std::set<std::string>({first[0].dbid, first[1].dbid, second[1].dbid}).size(), 3u);
}

TEST_F(ConverterTest, OldDataThatDoesNotParseIsRepaired) {
  struct Case {
    const char* label;
    std::string elements;
    std::string title;  // "" when the field must stay as it was
  };
  const std::vector<Case> cases = {
      {"ampersand", "<Title>A & B</Title>", "A & B"},
      {"markup characters and quotes", "<Title>a&b \"q\" 'x' <c></Title>", "a&b \"q\" 'x' <c>"},
      {"record 1 after a count", "<Count>1</Count><Title1>x & y</Title1><Title>z</Title>", "z"},
      {"text after the root is cut", "<Title>a & b</Title></BramblyNote>trailing<junk", "a & b"},
      {"not XML even after repair", "<Title>x</Titl", ""},
      {"value of a record beyond the count", "<Count>0</Count><Title1>a & b</Title1>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string code = OldCitation(c.elements);
    const CitationConversion result = Convert(Para(Field(code)));
    if (c.title.empty()) {
      EXPECT_EQ(result.updated, 0);
      EXPECT_EQ(codes_, std::vector<std::string>{code});
      continue;
    }
    ASSERT_EQ(data_.size(), 1u);
    EXPECT_EQ(Records(data_[0])[0].Value("Title"), c.title);
  }
}

TEST_F(ConverterTest, RecordCountsAndElementNames) {
  struct Case {
    const char* label;
    std::string elements;
    int records;  // 0: the field stays as it was
  };
  const std::vector<Case> cases = {
      {"no count", "<Title>t</Title>", 1},
      {"count -1", "<Count>-1</Count><Title>t</Title>", 0},
      {"count 10^9", "<Count>1000000000</Count><Title>t</Title>", 0},
      {"count abc", "<Count>abc</Count><Title>t</Title>", 1},
      {"count beyond the data limit", "<Count>60</Count><Title>t</Title>", 0},
      {"record number beyond any count", "<Title99999999999>t</Title99999999999><Title>t</Title>", 1},
      {"only a count", "<Count>0</Count>", 1},
      {"root without elements", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string code = OldCitation(c.elements);
    Convert(Para(Field(code)));
    if (c.records == 0) {
      EXPECT_EQ(codes_, std::vector<std::string>{code});
      EXPECT_TRUE(data_.empty());
    } else {
      ASSERT_EQ(data_.size(), 1u);
      EXPECT_EQ(Records(data_[0]).size(), static_cast<size_t>(c.records));
    }
  }
}

TEST_F(ConverterTest, NamesEndingInADigitAreReadForEveryRecord) {
  Convert(Para(Field(OldCitation("<Count>1</Count><Custom1>c0</Custom1><Custom11>c1</Custom11><custom5>e</custom5>"))));
  ASSERT_EQ(data_.size(), 1u);
  const auto records = Records(data_[0]);
  EXPECT_EQ(records[0].Value("Custom1"), "c0");
  EXPECT_EQ(records[1].Value("Custom1"), "c1");
  EXPECT_EQ(records[0].Value("Custom5"), "e");
}

TEST_F(ConverterTest, TheLaterOfRefTypeAndRefTypeIdDecidesTheType) {
  struct Case {
    const char* label;
    std::string elements;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"type id last", "<RefType>Thesis</RefType><RefTypeID>7</RefTypeID>", "Journal"},
      {"type text last", "<RefTypeID>7</RefTypeID><RefType>Thesis</RefType>", "Thesis"},
      {"old number with leading zeros", "<RefTypeID>0012</RefTypeID>", "Book"},
      {"unknown old number", "<RefTypeID>99</RefTypeID>", ""},
      {"no number", "<RefTypeID>abc</RefTypeID>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Convert(Para(Field(OldCitation(c.elements))));
    ASSERT_EQ(data_.size(), 1u);
    EXPECT_EQ(Records(data_[0])[0].Value("Type"), c.type);
  }
  EXPECT_TRUE(failures_.empty());
}

TEST_F(ConverterTest, AConfigurationThatCannotBeLoadedIsReportedAtEveryLookup) {
  for (const char* config : {"", "<Config><AllTypes>"}) {
    SCOPED_TRACE(config);
    ResetReferenceTypeMap();
    failures_.clear();
    if (*config) Config(config); else fs::remove(folder_.Path() / "PluginConfig.xml");
    Convert(Para(Field(OldCitation("<RefTypeID>7</RefTypeID>")) + Field(OldCitation("<RefTypeID>7</RefTypeID>"))));
    ASSERT_EQ(data_.size(), 2u);
    EXPECT_EQ(Records(data_[1])[0].Value("Type"), "");
    EXPECT_EQ(failures_, (std::vector<std::string>{"加载配置文件失败！", "加载配置文件失败！"}));
  }
}

TEST_F(ConverterTest, OldTypeNumbers) {
  const std::vector<std::pair<std::string, std::optional<unsigned long>>> cases = {
      {"000", 0}, {"007", 7}, {"12", 12}, {"12px", 12}, {"abc", std::nullopt}, {"", std::nullopt},
      {"99999999999999999999999", std::nullopt}};
  for (const auto& [text, number] : cases) EXPECT_EQ(ParseOldTypeNumber(text), number) << text;
}

TEST_F(ConverterTest, DataMustStayBelowTheLimitInUtf16Units) {
  // The length of the data besides the title, in UTF-16 units.
  Convert(Para(Field(OldCitation("<Title>x</Title>"))));
  ASSERT_EQ(data_.size(), 1u);
  const size_t base = Platform::Utf8ToUtf16(data_[0]).size() - 1;
  const size_t fits = kMaxFieldData - 2 - base;  // length + 1 < limit
  struct Case {
    const char* label;
    std::string title;
    bool converted;
  };
  std::string cjk;
  for (size_t i = 0; i < fits; ++i) cjk += "中";
  const std::vector<Case> cases = {
      {"longest that fits", std::string(fits, 'x'), true},
      {"one more", std::string(fits + 1, 'x'), false},
      // Three bytes each in UTF-8, one unit each in UTF-16.
      {"longest in Chinese", cjk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CitationConversion result = Convert(Para(Field(OldCitation("<Title>" + c.title + "</Title>"))));
    EXPECT_EQ(result.updated, c.converted ? 1 : 0);
    EXPECT_EQ(data_.size(), c.converted ? 1u : 0u);
  }
}

TEST_F(ConverterTest, FieldsThatAreNoOldCitationsStayAsTheyAre) {
  const std::vector<std::string> codes = {" PAGE ", " ADDIN other ", " ADDIN <Other><Title>x</Title></Other>",
                                          " ADDIN <brambly note>", " ADDIN < ", " TOC <BramblyNote><Title>t</Title></BramblyNote>"};
  std::string body;
  for (const std::string& code : codes) body += Para(Field(code));
  const CitationConversion result = Convert(body);
  EXPECT_EQ(result.updated, 0);
  EXPECT_EQ(result.report, "处理完成\n共更新 0 个Word域");
  EXPECT_EQ(codes_, codes);
}

TEST(SplitTrailingNumberTest, SplitsTheDigitsAtTheEnd) {
  const std::vector<std::tuple<std::string, std::string, std::uint64_t>> cases = {
      {"Title", "Title", 0}, {"Title12", "Title", 12}, {"12", "", 12}, {"", "", 0}, {"A1b", "A1b", 0},
      {"Title99999999999999999999999", "Title", UINT64_MAX}};
  for (auto [text, rest, number] : cases) {
    std::string name = text;
    EXPECT_EQ(SplitTrailingNumber(name), number) << text;
    EXPECT_EQ(name, rest);
  }
}

TEST(RepairOldNoteXmlTest, ShortAndForeignTextsStayAsTheyAre) {
  // Found by fuzzing: a text shorter than the root tag.
  for (const std::string text : {"", "<Bram", "<BramblyNote><Cou", "no markup & more"}) {
    std::string repaired = text;
    RepairOldNoteXml(repaired, OldCitationFieldNames());
    EXPECT_EQ(repaired, text);
  }
}

}  // namespace
