// Rows told the list's columns keep those texts only: what they do not keep
// still reaches the user through the database, as the search, the field
// readers, the order and the icons of whole rows give it.

#include "Folivex/library/records/tests/RecordSetFixture.h"

#include "Folivex/library/records/RecordArena.h"
#include "Folivex/library/records/RecordFields.h"

#include <algorithm>

namespace LibraryTest {
// Named: its field numbers would meet other tests' in a unity batch.
namespace NarrowRowsTest {

// Loads a small database folder into a list that shows four columns, then checks that texts its
// rows do not keep still turn up in searches, field reads, sorts, icons and edits. The fixture
// sets the columns before the first load, so rows are narrow from the start; a test adds its
// records, calls Load and then asks the shared records object. Where a row is read directly, the
// lock is held for as long as its texts are in use. The last test needs no database and fills a
// SharedTexts pool on its own arena.
constexpr int kTitle = 7;
constexpr int kAbstract = 9;
constexpr int kNote = 11;
constexpr int kKeyword = 14;
constexpr int kAuthor = 16;
constexpr int kDoi = 75;

class NarrowRows : public RecordSetFixture {
protected:
    // The list shows the read mark, the abstract icon, the title and the
    // authors, as a user's list may.
    void SetUp() override
    {
        RecordSetFixture::SetUp();
        records->SetListColumns({kReadMarkIconField, kAbstractIconField, kTitle, kAuthor});
    }

    // Waits for the load to end, so a test can look at the rows straight away. Records must be
    // added to folder 2 beforehand to be listed.
    void Load()
    {
        records->LoadFolder(2, true);
        WaitForLoad();
    }

    // Returns the ids sorted, so expected ids must be sorted too and the list's order is not
    // tested here. The search text stays in force afterwards; a test that goes on with the full
    // list has to clear it.
    Ids Search(const std::string& text)
    {
        records->SetSearchText(text);
        WaitForLoad();
        return Sorted(Shown());
    }

    // False for a record that is not loaded as well as for a text that is not kept, so a false
    // result proves something only beside a true one for the same record.
    bool Keeps(std::int32_t liid, int fieldId) const
    {
        const LiteratureRow* row = records->FindLoadedRow(liid);
        const auto lock = records->Lock();
        return row && row->Keeps(RowTextSlot(fieldId));
    }
};

TEST_F(NarrowRows, KeepOnlyTheShownTextsAndThoseEveryRowNeeds)
{
    const std::int32_t id = AddRecord(2, {{"Title", Variant("标题")}, {"Abstract", Variant("摘要")},
                                          {"Keyword", Variant("关键词")}, {"Note", Variant("笔记")}});
    Load();
    EXPECT_TRUE(Keeps(id, kTitle));
    // The record has no author: a kept field is one the row has a place for, whether or not it
    // holds a value.
    EXPECT_TRUE(Keeps(id, kAuthor));
    // The abstract's icon is a listed column, but that does not make the row keep the abstract
    // itself.
    EXPECT_FALSE(Keeps(id, kAbstract));
    EXPECT_FALSE(Keeps(id, kKeyword));
    EXPECT_FALSE(Keeps(id, kNote));
}

TEST_F(NarrowRows, SearchFindsTextsTheRowsDoNotKeepAsTheWholeRowsDo)
{
    const std::int32_t title = AddRecord(2, {{"Title", Variant("Hypertension in the ELDERLY")}});
    const std::int32_t note = AddRecord(2, {{"Note", Variant("老年高血压随访")}});
    const std::int32_t review = AddRecord(2, {{"Abstract", Variant("elderly patients")}, {"PubType", Variant("Review")}});
    AddRecord(2, {{"Remark", Variant("elderly")}, {"Title", Variant("其他")}});
    const std::int32_t accents = AddRecord(2, {{"Title", Variant("Élderly in accents")}});
    // This record and the next are a pair against wildcards. Were "%" one, "50%" would also find
    // "500 剂量"; were "_" one, "a_b" would also find "10.1000/aXb".
    const std::int32_t percent =
        AddRecord(2, {{"Keyword", Variant("50% 剂量")}, {"PubYear", Variant(2019)}, {"DOI", Variant("10.1000/aXb")}});
    const std::int32_t digits = AddRecord(2, {{"Keyword", Variant("500 剂量")}, {"DOI", Variant("10.1000/a_b")}});
    AddRecord(2, {{"Type", Variant("elderly-type")}});
    // The journal is one of the texts rows share.
    const std::int32_t journal = AddRecord(2, {{"Magazine", Variant("Elderly Care")}});
    Load();

    const struct {
        const char* text;
        Ids found;
    } cases[] = {
        {"elderly", {title, review, journal}},  // the remark and the type are not searched
        {"ÉLDERLY", {accents}},        // only ASCII letters match in either case
        {"élderly", {}},
        {"高血压", {note}},            // the note's content
        {"50%", {percent}},            // "%" and "_" are no wildcards
        {"a_b", {digits}},
        {"2019", {percent}},           // the text of a number
    };
    // Through the database, then in the texts of rows that keep them all.
    for (const bool whole : {false, true}) {
        // The second pass asks for every field from 0 to 78 and loads again. The assertion on the
        // note makes sure that the rows really are whole, as otherwise both passes would test the
        // same search.
        if (whole) {
            records->SetSearchText("");
            std::vector<int> every;
            for (int id = 0; id <= 78; ++id)
                every.push_back(id);
            records->SetListColumns(every);
            Load();
            ASSERT_TRUE(Keeps(note, kNote));
        }
        for (const auto& c : cases)
            EXPECT_EQ(Search(c.text), Sorted(c.found)) << c.text << (whole ? " in whole rows" : "");
        // The last case left the results of "2019", so this search is run again before the
        // category is counted. Of its three results only one has the type Review.
        EXPECT_EQ(Search("elderly"), Sorted({title, review, journal}));
        EXPECT_EQ(records->GetCategoryCount(1), 1) << "the review among the results";
        records->SetSearchText("");
        EXPECT_EQ(records->GetShownCount(), 9);
    }
}

TEST_F(NarrowRows, FieldsTheRowsDoNotKeepAreReadFromTheDatabase)
{
    const std::int32_t id = AddRecord(2, {{"Title", Variant("标题")}, {"Abstract", Variant("摘要全文")},
                                          {"Note", Variant("笔记")}, {"DOI", Variant("10.1/x")}});
    const std::int32_t bare = AddRecord(2, {{"Title", Variant("无摘要")}});
    Load();
    ASSERT_FALSE(Keeps(id, kAbstract));
    // What an export, an update or a batch reads of a listed record.
    EXPECT_EQ(records->GetRecordFieldText(id, kAbstract), "摘要全文");
    EXPECT_EQ(records->GetRecordFieldText(id, kNote), "笔记");
    EXPECT_EQ(records->GetRowFieldText(0, kDoi), "10.1/x");
    EXPECT_EQ(records->GetRecordFieldText(bare, kAbstract), "");
    // The abstract icon without the abstract's text.
    EXPECT_EQ(records->GetRowIconIndex(0, 1), 7);
    // Index 7 stands for a record with an abstract and 6 for one without.
    EXPECT_EQ(records->GetRowIconIndex(1, 1), 6);
}

TEST_F(NarrowRows, AColumnTheUserAddsShowsItsValuesWithoutALoad)
{
    const std::int32_t id = AddRecord(2, {{"Title", Variant("标题")}, {"Keyword", Variant("高血压;老年")}});
    Load();
    // Taken before the columns change, since a load started by the change would show as a
    // different number.
    const std::uint64_t generation = records->GetLoadGeneration();
    records->SetListColumns({kTitle, kAuthor, kKeyword});
    EXPECT_TRUE(Keeps(id, kKeyword));
    EXPECT_EQ(records->GetLoadGeneration(), generation) << "the rows were read again, not loaded";
    const LiteratureRow* row = records->FindLoadedRow(id);
    const auto lock = records->Lock();
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(GetFieldText(*row, kKeyword), "高血压;老年");
    EXPECT_STREQ(GetFieldText(*row, kTitle), "标题");
}

TEST_F(NarrowRows, SortsByAFieldTheListDoesNotShow)
{
    // Added in the order b, none, a, so a list left unsorted cannot pass. The record without a DOI
    // comes first in ascending order.
    const std::int32_t b = AddRecord(2, {{"DOI", Variant("10.2/b")}});
    const std::int32_t none = AddRecord(2);
    const std::int32_t a = AddRecord(2, {{"DOI", Variant("10.1/a")}});
    Load();
    const RowSortKey keys[] = {{kDoi, true}};
    records->SortCurrentList(keys);
    EXPECT_EQ(Shown(), (Ids{none, a, b}));
}

TEST_F(NarrowRows, ARecordEditedElsewhereShowsItsNewTexts)
{
    const std::int32_t id = AddRecord(2, {{"Title", Variant("旧标题")}, {"Abstract", Variant("旧摘要")}});
    Load();
    // Written past the records object, which learns of the change only through ReloadRecord.
    Sql().Execute("UPDATE Literature SET Title='新标题', Abstract=NULL WHERE LIID=?", {Variant(id)});
    records->ReloadRecord(id);
    EXPECT_EQ(records->GetRecordFieldText(id, kTitle), "新标题");
    EXPECT_EQ(records->GetRecordFieldText(id, kAbstract), "");
    EXPECT_EQ(records->GetRowIconIndex(0, 1), 6) << "no abstract now";

    // A batch edit of a text the rows do not keep.
    records->UpdateField(std::vector<int>{0}, kAbstract, "batch 摘要", false);
    EXPECT_EQ(records->GetRecordFieldText(id, kAbstract), "batch 摘要");
    EXPECT_EQ(records->GetRowIconIndex(0, 1), 7);
    EXPECT_EQ(Search("BATCH"), Ids{id});
}

TEST_F(NarrowRows, RecordsAddedDuringASearchAreSearchedInTheDatabase)
{
    AddRecord(2, {{"Abstract", Variant("cohort")}});
    Load();
    // Finds nothing but leaves "trial" in force, so the two records appended below are tested
    // against it: both are loaded, one is shown.
    ASSERT_EQ(Search("trial").size(), 0u);
    const std::int32_t found = AddRecord(2, {{"Abstract", Variant("a randomised TRIAL")}});
    const std::int32_t other = AddRecord(2, {{"Abstract", Variant("cohort")}});
    records->AppendRecords(std::to_string(found) + "," + std::to_string(other));
    EXPECT_EQ(Shown(), Ids{found});
    EXPECT_EQ(records->GetLoadedCount(), 3);
}

TEST_F(NarrowRows, SearchInTheDatabaseFindsOnlyLoadedRecords)
{
    // Folder 2's records fill most of their id range, so the search reads the
    // range, record 3 of folder 3 included; folder 4's lie far apart.
    const std::int32_t first = AddRecord(2, {{"Title", Variant("trial one")}});
    // The first record is now in folders 2 and 4, and is expected in the results of both.
    File(first, 4);
    AddRecord(3, {{"Title", Variant("trial between")}});
    const std::int32_t second = AddRecord(2, {{"Abstract", Variant("a TRIAL")}});
    // These widen the gap between folder 4's two records. They contain "trial" as well, so a
    // search that ignored what is loaded would return them.
    for (int i = 0; i < 6; ++i)
        AddRecord(3, {{"Title", Variant("trial elsewhere")}});
    const std::int32_t far = AddRecord(4, {{"Note", Variant("trial far")}});
    const struct {
        std::int32_t folder;
        Ids found;
    } cases[] = {{2, {first, second}}, {4, {first, far}}};
    for (const auto& c : cases) {
        records->LoadFolder(c.folder, true);
        WaitForLoad();
        EXPECT_EQ(Search("trial"), Sorted(c.found)) << "folder " << c.folder;
        records->SetSearchText("");
    }
}

TEST_F(NarrowRows, RowsShareRepeatedTextsAndAChangeTouchesOneRow)
{
    const std::int32_t first = AddRecord(2, {{"Magazine", Variant("中华医学杂志")}, {"ISSN", Variant("0376-2491")}});
    const std::int32_t second = AddRecord(2, {{"Magazine", Variant("中华医学杂志")}, {"ISSN", Variant("0376-2491")}});
    Load();
    {
        const LiteratureRow* a = records->FindLoadedRow(first);
        const LiteratureRow* b = records->FindLoadedRow(second);
        const auto lock = records->Lock();
        // Compares the two pointers, not the characters: equal addresses mean that the text is
        // stored once.
        EXPECT_EQ(GetFieldText(*a, 23), GetFieldText(*b, 23)) << "one text for both";
        EXPECT_STREQ(GetFieldText(*b, 50), "0376-2491");
    }
    // Row 0 must get a text of its own; writing into the shared one would rename the second
    // record's journal too.
    records->UpdateField(std::vector<int>{0}, 23, "改名杂志", false);
    EXPECT_EQ(records->GetRecordFieldText(first, 23), "改名杂志");
    EXPECT_EQ(records->GetRecordFieldText(second, 23), "中华医学杂志");
    EXPECT_EQ(records->GetRecordFieldText(first, 50), "0376-2491") << "the row's other texts stay";
}

TEST(SharedTexts, KeepsEachTextOnceUntilFullThenNoMore)
{
    RecordArena arena;
    SharedTexts shared(arena);
    const std::int32_t first = shared.Intern("Journal");
    EXPECT_EQ(shared.Intern("Journal"), first);
    EXPECT_NE(shared.Intern("journal"), first) << "letter case counts";
    // Starts at 2 because "Journal" and "journal" already take two places, so the loop fills the
    // pool exactly to kCapacity and the next new text gets -1.
    for (std::uint32_t i = 2; i < SharedTexts::kCapacity; ++i)
        ASSERT_GE(shared.Intern("text " + std::to_string(i)), 0) << i;
    EXPECT_EQ(shared.Intern("one too many"), -1);
    EXPECT_EQ(shared.Intern("Journal"), first) << "known texts are still found";
    EXPECT_STREQ(shared.Text(static_cast<std::uint32_t>(first)), "Journal");
}

} // namespace NarrowRowsTest
} // namespace LibraryTest
