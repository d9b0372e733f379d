// The fields of a document's main story, read and changed in the package
// itself: which fields are found, what their codes are, and what each
// change leaves of the markup around them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

#include "CiteUpgradeTool/DocxDocument.h"
#include "CiteUpgradeTool/tests/DocxFixture.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using namespace CiteUpgradeTest;
namespace fs = std::filesystem;

class DocxDocumentTest : public testing::Test {
 protected:
  fs::path Write(const std::string& body, const std::string& name = "in.docx") {
    const fs::path path = folder_.Path() / name;
    WriteZip(path, DocxParts(DocumentXml(body)));
    return path;
  }
  CDocxDocument& Open(const std::string& body) {
    EXPECT_EQ(document_.Open(Write(body)), CDocxDocument::OpenResult::kOk);
    return document_;
  }
  // Saved and opened again.
  CDocxDocument& Reopen() {
    const fs::path out = folder_.Path() / "out.docx";
    EXPECT_TRUE(document_.SaveAs(out));
    EXPECT_EQ(document_.Open(out), CDocxDocument::OpenResult::kOk);
    return document_;
  }
  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (long i = 1; i <= document_.Count(); ++i) codes.push_back(document_.Item(i)->GetCodeText());
    return codes;
  }

  Folivex::Test::TempProgramFolder folder_;
  CDocxDocument document_;
};

std::string Nested(int depth) {
  if (depth == 0) return {};
  return Begin() + Instr(" ADDIN d" + std::to_string(depth) + " ") + Nested(depth - 1) + Separate() + End();
}

TEST_F(DocxDocumentTest, FindsTheFieldsOfTheMainStoryInTheOrderOfTheirStarts) {
  struct Case {
    const char* label;
    std::string body;
    std::vector<std::string> codes;
    std::vector<int> types;
  };
  const std::string old = " ADDIN <BramblyNote><Title>T</Title></BramblyNote> ";
  const std::vector<Case> cases = {
      {"code split over three runs",
       Para(Begin() + Instr(" addin ") + Instr("Brambly") + Instr("NoteRef ") + Separate() + TextRun("r") + End()),
       {" addin BramblyNoteRef "}, {kFieldAddin}},
      {"nested field, each with its own code",
       Para(Begin() + Instr(" ADDIN outer ") + Field(" PAGE ", "1") + Instr("tail ") + Separate() + End()),
       {" ADDIN outer tail ", " PAGE "}, {kFieldAddin, kFieldOther}},
      {"simple field", Para(SimpleField(" ADDIN simple ")), {" ADDIN simple "}, {kFieldAddin}},
      {"hyperlink field", Para(Field(" HYPERLINK \"http://example.cn\" ", "link")), {" HYPERLINK \"http://example.cn\" "}, {kFieldOther}},
      {"empty field", Para(Begin() + End()), {""}, {kFieldOther}},
      {"old citation in a content control",
       "<w:sdt><w:sdtPr/><w:sdtContent>" + Para(Field(old)) + "</w:sdtContent></w:sdt>", {old}, {kFieldAddin}},
      {"field in a hyperlink and a table",
       "<w:tbl><w:tr><w:tc>" + Para("<w:hyperlink r:id=\"rId9\">" + Field(" ADDIN a ") + "</w:hyperlink>") +
           "</w:tc></w:tr></w:tbl>",
       {" ADDIN a "}, {kFieldAddin}},
      {"field across two paragraphs", Para(Begin() + Instr(" ADDIN x ") + Separate()) + Para(TextRun("r") + End()), {}, {}},
      {"document without fields", Para(TextRun("text")), {}, {}},
      {"deleted code", Para(Begin() + "<w:r><w:delInstrText>ADDIN x</w:delInstrText></w:r>" + End()), {}, {}},
      {"begin without end", Para(Begin() + Instr(" ADDIN x ") + Separate()), {}, {}},
      {"end without begin", Para(End() + Field(" ADDIN y ")), {" ADDIN y "}, {kFieldAddin}},
      {"separate twice", Para(Begin() + Instr(" ADDIN x ") + Separate() + Separate() + End()), {}, {}},
      {"lower-case add-in word", Para(Field("addin z")), {"addin z"}, {kFieldAddin}},
      {"add-in word only as a prefix", Para(Field(" ADDINX z ")), {" ADDINX z "}, {kFieldOther}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDocxDocument& document = Open(c.body);
    EXPECT_EQ(Codes(), c.codes);
    for (size_t i = 0; i < c.types.size() && i < c.codes.size(); ++i)
      EXPECT_EQ(document.Item(static_cast<long>(i + 1))->Type(), c.types[i]);
  }
}

TEST_F(DocxDocumentTest, FieldsNestedAHundredDeepAreEachListed) {
  Open(Para(Nested(100)));
  ASSERT_EQ(document_.Count(), 100);
  EXPECT_EQ(document_.Item(1)->GetCodeText(), " ADDIN d100 ");
  EXPECT_EQ(document_.Item(100)->GetCodeText(), " ADDIN d1 ");
  EXPECT_THROW(document_.Item(101), std::out_of_range);
  EXPECT_THROW(document_.Item(0), std::out_of_range);
}

TEST_F(DocxDocumentTest, NewCodeGoesIntoTheFirstInstructionAndTheResultStays) {
  Open(Para(Begin() + Instr(" ADDIN ") + Instr("Brambly") + Instr("NoteRef ") + Separate() + TextRun("[7]") + End()));
  document_.Item(1)->SetCodeText(" ADDIN new ");
  Reopen();
  EXPECT_EQ(Codes(), std::vector<std::string>{" ADDIN new "});
  const std::string story = MainStory(folder_.Path() / "out.docx");
  EXPECT_NE(story.find("<w:instrText xml:space=\"preserve\"> ADDIN new </w:instrText>"), std::string::npos) << story;
  EXPECT_EQ(story.find("Brambly"), std::string::npos);
  EXPECT_NE(story.find("[7]"), std::string::npos);
}

TEST_F(DocxDocumentTest, NewCodeOfTheOuterFieldLeavesTheNestedOneAlone) {
  Open(Para(Begin() + Instr(" ADDIN outer ") + Field(" PAGE ", "1") + Instr("tail ") + Separate() + End()));
  document_.Item(1)->SetCodeText(" ADDIN changed ");
  Reopen();
  EXPECT_EQ(Codes(), (std::vector<std::string>{" ADDIN changed ", " PAGE "}));
}

TEST_F(DocxDocumentTest, DataIsWrittenAsUtf16InBase64IntoTheBeginMark) {
  Open(Para(Field(" ADDIN a ", "[1]") + TextRun("between") + SimpleField(" ADDIN b ", "[2]")));
  document_.Item(1)->SetData("<d>中文 1</d>");
  document_.Item(2)->SetData("second");
  Reopen();
  // The simple field became a complex one with its code and result.
  EXPECT_EQ(Codes(), (std::vector<std::string>{" ADDIN a ", " ADDIN b "}));
  const std::string story = MainStory(folder_.Path() / "out.docx");
  EXPECT_EQ(FieldData(story), (std::vector<std::string>{"<d>中文 1</d>", "second"}));
  EXPECT_EQ(story.find("fldSimple"), std::string::npos);
  EXPECT_LT(story.find("[1]"), story.find("between"));
  EXPECT_LT(story.find("between"), story.find("[2]"));
  // Data written twice is written once.
  document_.Item(1)->SetData("again");
  Reopen();
  EXPECT_EQ(FieldData(MainStory(folder_.Path() / "out.docx")).front(), "again");
}

TEST_F(DocxDocumentTest, DeleteRemovesTheFieldWithItsResultAndKeepsItsNeighbours) {
  Open(Para(TextRun("before") + Begin() + Instr(" ADDIN gone ") + Separate() + "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/>" +
            TextRun("result") + "<w:bookmarkEnd w:id=\"0\"/>" + End() + TextRun("after")) +
       Para(SimpleField(" ADDIN simple ", "simple result") + Field(" PAGE ", "3")));
  document_.Item(1)->Delete();
  ASSERT_EQ(document_.Count(), 2);
  document_.Item(1)->Delete();
  Reopen();
  EXPECT_EQ(Codes(), std::vector<std::string>{" PAGE "});
  const std::string story = MainStory(folder_.Path() / "out.docx");
  for (const char* gone : {"gone", "result", "simple"}) EXPECT_EQ(story.find(gone), std::string::npos) << gone;
  for (const char* kept : {"before", "after", "bookmarkStart", "bookmarkEnd"}) EXPECT_NE(story.find(kept), std::string::npos) << kept;
}

TEST_F(DocxDocumentTest, AnUnchangedDocumentIsWrittenByteForByte) {
  const fs::path in = Write(Para(Field(" ADDIN a ")));
  ASSERT_EQ(document_.Open(in), CDocxDocument::OpenResult::kOk);
  EXPECT_EQ(document_.Count(), 1);
  ASSERT_TRUE(document_.SaveAs(folder_.Path() / "copy.docx"));
  EXPECT_EQ(Folivex::Test::ReadBytes(folder_.Path() / "copy.docx"), Folivex::Test::ReadBytes(in));
}

// A document converted in place keeps its permissions: a private one stays
// private, a read-only one read-only.
TEST_F(DocxDocumentTest, ADocumentSavedOverItselfKeepsItsPermissions) {
  for (const mode_t mode : {0600, 0640, 0444}) {
    const fs::path path = Write(Para(Field(" ADDIN <BramblyNote><Title>T</Title></BramblyNote> ")), "p.docx");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_EQ(document_.Open(path), CDocxDocument::OpenResult::kOk);
    ASSERT_TRUE(document_.SaveAs(path)) << std::oct << mode;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(document_.Open(path), CDocxDocument::OpenResult::kOk);
    fs::remove(path);
  }
}

TEST_F(DocxDocumentTest, BadPackagesAreRefusedWithTheirReason) {
  using R = CDocxDocument::OpenResult;
  const auto zip = [&](const Parts& parts) {
    const fs::path path = folder_.Path() / "bad.docx";
    WriteZip(path, parts);
    return path;
  };
  const auto file = [&](const std::string& bytes) { return folder_.WriteFile("bad.bin", bytes); };
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><w>&c;</w>";
  struct Case {
    const char* label;
    std::function<fs::path()> make;
    R expected;
  };
  const std::vector<Case> cases = {
      {"missing file", [&] { return folder_.Path() / "none.docx"; }, R::kUnreadable},
      {"a folder", [&] { return folder_.Path(); }, R::kUnreadable},
      {"not a zip", [&] { return file("plain text, no package"); }, R::kNotPackage},
      {"zip cut short", [&] { fs::path p = zip(DocxParts(DocumentXml(""))); fs::resize_file(p, fs::file_size(p) / 2); return p; }, R::kNotPackage},
      {"binary document", [&] { return file(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')); }, R::kBinaryDoc},
      {"zip that is no document", [&] { return zip({{"readme.txt", "x"}}); }, R::kNotPackage},
      {"entry leaving its folder", [&] { auto p = DocxParts(DocumentXml("")); p.push_back({"../x", "x"}); return zip(p); }, R::kUnsafeNames},
      {"absolute entry", [&] { auto p = DocxParts(DocumentXml("")); p.push_back({"/etc/x", "x"}); return zip(p); }, R::kUnsafeNames},
      {"empty main story", [&] { return zip(DocxParts("")); }, R::kNoFields},
      {"main story not well-formed", [&] { return zip(DocxParts("<w:document><w:body>")); }, R::kNoFields},
      {"entity bomb", [&] { return zip(DocxParts(bomb)); }, R::kNoFields},
      {"external entity", [&] { return zip(DocxParts("<!DOCTYPE w [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><w>&e;</w>")); }, R::kNoFields},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(document_.Open(c.make()), c.expected);
  }
}

TEST_F(DocxDocumentTest, AMainStoryThatUnpacksBeyondItsLimitIsNotRead) {
  // 200 MB of markup packs into a few hundred kilobytes.
  std::string huge = DocumentXml("");
  huge.insert(huge.find("<w:body>") + 8, std::string(200u << 20, ' '));
  const fs::path path = folder_.Path() / "bomb.docx";
  WriteZip(path, DocxParts(huge));
  huge = {};
  EXPECT_LT(fs::file_size(path), 10u << 20);
  EXPECT_EQ(document_.Open(path), CDocxDocument::OpenResult::kTooLarge);
}

// A file just under the size limit that is no document is refused from its
// first bytes and its end, without its bytes coming into memory: the peak
// memory of the process does not grow by more than a small part of it.
TEST_F(DocxDocumentTest, ANonDocumentJustUnderTheSizeLimitIsRefusedWithoutBeingRead) {
  using R = CDocxDocument::OpenResult;
  const auto peakKiB = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  struct Case {
    const char* label;
    std::string head;
  };
  const Case cases[] = {
      {"zeros", ""},
      {"a zip's first bytes without its end", std::string("PK\x03\x04", 4)},
  };
  constexpr std::uintmax_t kSize = std::uintmax_t{1020} << 20;
  static_assert(kSize < CDocxPackage::kMaxPackageSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path path = folder_.WriteFile("z.docx", c.head);
    // Sparse: the file takes no room on the disk.
    fs::resize_file(path, kSize);
    const long before = peakKiB();
    EXPECT_EQ(document_.Open(path), R::kNotPackage);
    EXPECT_LT(peakKiB() - before, 32L << 10) << "KiB more at the peak";
    fs::remove(path);
  }
}

}  // namespace
