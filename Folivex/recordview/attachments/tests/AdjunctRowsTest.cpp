// The attachments tab's rows over a real database: what is listed, what an
// added file becomes and what a delete removes.
#include <gtest/gtest.h>

#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/recordview/attachments/AdjunctRows.h"

namespace {

class AdjunctRows : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    liid = NewRecord(2, "附件记录");
    record = Record(liid);
    pdf = home.WriteFile("papers/Smith 2020.pdf", "%PDF-1.4").string();
    related = home.WriteFile("papers/data.csv", "a,b").string();
    picture = home.WriteFile("papers/Figure1.PNG", "\x89PNG").string();
  }
  std::vector<std::int32_t> Ids(const std::vector<AdjunctRow>& rows) const {
    std::vector<std::int32_t> ids;
    for (const AdjunctRow& row : rows) ids.push_back(row.id);
    return ids;
  }

  std::int32_t liid = 0;
  CComPtr<ILIRecord> record;
  std::string pdf, related, picture;
};

TEST_F(AdjunctRows, AddedFilesAndLinksAreListedByGroup) {
  // Added out of group order, with links among them: a plain one and a free
  // full-text link, whose flag lies beside the kind.
  const auto addedPicture = AddAdjunctRow(record, 4, picture);
  ASSERT_EQ(record->AddAdjunct("网址", Variant("https://example.invalid/a"), "", kAdjunctLink, nullptr), S_OK);
  ASSERT_EQ(record->AddAdjunct("免费全文", Variant("http://example.invalid/free.pdf"), "",
                               kAdjunctLink | kAdjunctFreeFullTextLink, nullptr),
            S_OK);
  const auto addedRelated = AddAdjunctRow(record, 2, related);
  const auto addedPdf = AddAdjunctRow(record, 1, pdf);
  ASSERT_TRUE(addedPicture && addedRelated && addedPdf);

  EXPECT_EQ(addedPdf->title, "Smith 2020");
  EXPECT_EQ(addedPdf->groupText, "0全文文件");
  // Full texts and pictures are copied into the attachment store; a related
  // file stays where it is.
  EXPECT_NE(addedPdf->link, pdf);
  EXPECT_TRUE(std::filesystem::exists(addedPdf->link));
  EXPECT_NE(addedPicture->link, picture);
  EXPECT_EQ(addedRelated->link, related);

  const std::vector<AdjunctRow> rows = ReadAdjunctRows(Record(liid));
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::int32_t> ids = Ids(rows);
  EXPECT_EQ(std::vector<std::int32_t>(ids.begin(), ids.begin() + 3),
            (std::vector<std::int32_t>{addedPdf->id, addedRelated->id, addedPicture->id}));
  EXPECT_EQ(rows[1].groupText, "1链接文件");
  EXPECT_EQ(rows[2].title, "Figure1");
  EXPECT_EQ(rows[2].link, addedPicture->link);
  for (const AdjunctRow& link : {rows[3], rows[4]}) {
    EXPECT_EQ(link.kind, 3);
    EXPECT_EQ(link.groupText, "3网址链接");
  }
  EXPECT_EQ(rows[3].title, "网址");
  EXPECT_EQ(rows[3].link, "https://example.invalid/a");
  EXPECT_EQ(rows[4].title, "免费全文");
  EXPECT_EQ(rows[4].link, "http://example.invalid/free.pdf");
}

TEST_F(AdjunctRows, APathWithoutAFolderAddsNothing) {
  EXPECT_FALSE(AddAdjunctRow(record, 1, "paper.pdf"));
  EXPECT_FALSE(AddAdjunctRow(record, 3, pdf));  // links are not added here
  EXPECT_TRUE(ReadAdjunctRows(record).empty());
  EXPECT_TRUE(ReadAdjunctRows(nullptr).empty());
}

TEST_F(AdjunctRows, DeleteTakesTheListedIdsOnlyLinksIncluded) {
  const auto first = AddAdjunctRow(record, 1, pdf);
  const auto second = AddAdjunctRow(record, 4, picture);
  CComPtr<ILIAdjunct> link;
  ASSERT_EQ(record->AddAdjunct("网址", Variant("https://example.invalid"), "", kAdjunctLink, &link), S_OK);
  std::int32_t linkId = 0;
  ASSERT_EQ(link->GetId(&linkId), S_OK);
  const std::string copy = first->link;

  EXPECT_EQ(DeleteAdjunctRows(Record(liid), {first->id, linkId, 999999}), 2);
  EXPECT_EQ(Ids(ReadAdjunctRows(Record(liid))), (std::vector<std::int32_t>{second->id}));
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adjunct WHERE Tag & 15 = 3"), "0");
}

}  // namespace
