// Rows without a database: decoding the list columns, reading, formatting and
// changing fields, icons, ordering and the search match.

#include "Folivex/library/records/LiteratureRow.h"
#include "Folivex/library/records/RecordArena.h"
#include "Folivex/library/records/RecordFields.h"
#include "SRC/Utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Decodes rows from column texts given by field id.
class Rows {
public:
    using Fields = std::map<int, std::optional<std::string>>;

    // Turns the map into the two parallel arrays the decoder takes, in the order of
    // kListColumnFieldIds. A field left out and one given as nullopt both become a null pointer
    // with length 0, while an empty text keeps its pointer. An id that no list column carries is
    // dropped silently. The map usually dies with the calling statement, so the decoded row cannot
    // lean on its strings.
    LiteratureRow* Make(const Fields& fields)
    {
        std::array<const char*, kListColumnCount> values{};
        std::array<int, kListColumnCount> lengths{};
        for (int column = 0; column < kListColumnCount; ++column) {
            const auto found = fields.find(kListColumnFieldIds[column]);
            if (found != fields.end() && found->second) {
                values[column] = found->second->c_str();
                lengths[column] = static_cast<int>(found->second->size());
            }
        }
        return decoder_.Decode(values.data(), lengths.data());
    }
    LiteratureRow* Titled(const std::optional<std::string>& title) { return Make({{7, title}}); }

    // Public because SetFieldText needs it for new texts. It stands before the decoder, which
    // holds a reference to it, so it is built first and destroyed last. Rows are valid as long as
    // this object lives.
    RecordArena arena;

private:
    CRowDecoder decoder_{arena};
};

// Makes a missing text visible as "(null)", since a std::string must not be built from a null
// pointer.
std::string Text(const LiteratureRow& row, int fieldId)
{
    const char* text = GetFieldText(row, fieldId);
    return text ? text : "(null)";
}

TEST(RowDecoding, ConvertsColumnsAsTheListKeepsThem)
{
    Rows rows;
    const LiteratureRow& row = *rows.Make({{0, "  42"},
                                           {1, "2"},
                                           {2, "45000.25"},
                                           {3, ""},
                                           {4, std::nullopt},
                                           {5, "-3x"},
                                           {7, "标题"},
                                           {8, ""},
                                           {11, "笔记"},
                                           {27, "2019年"},
                                           {28, "99999999999"},
                                           {32, "abc"},
                                           {78, "备注"}});
    // Numbers are read from the front: blanks before them are skipped, and reading stops at the
    // first character that does not fit, so "-3x" below gives -3. Empty and NULL columns both give
    // 0.
    EXPECT_EQ(row.LIID, 42);
    EXPECT_EQ(row.ReadStatus, 2);
    EXPECT_DOUBLE_EQ(row.ModifyTime, 45000.25);
    EXPECT_EQ(row.CreateTime, 0);
    EXPECT_EQ(row.ReadTime, 0);
    EXPECT_EQ(row.LITag, -3);
    EXPECT_EQ(Text(row, 7), "标题");
    EXPECT_EQ(Text(row, 8), "(null)") << "an empty column has no text";
    EXPECT_EQ(Text(row, 11), "笔记") << "the note's content";
    // These columns stay text even where they look like numbers, so the 年 after 2019 and the
    // eleven digits of field 28 survive unchanged.
    EXPECT_EQ(Text(row, 27), "2019年");
    EXPECT_EQ(Text(row, 28), "99999999999");
    EXPECT_EQ(Text(row, 32), "abc");
    EXPECT_EQ(Text(row, 78), "备注");
    EXPECT_EQ(Text(row, 53), "(null)") << "Fund is not loaded";
    EXPECT_EQ(Text(row, 0), "(null)");
    EXPECT_EQ(Text(row, 179), "(null)");
    // The second argument is the length of the text. 99999999999 does not fit 32 bits and ends at
    // the largest value, 2^31 - 1, rather than wrapping round.
    EXPECT_EQ(ColumnInteger("99999999999", 11), 2147483647) << "clamped";

    // Words that the C library would accept as numbers, "nan" and "inf", have to give 0. A comma
    // is no decimal point, so "3,5" ends at 3.
    const struct {
        const char* text;
        double value;
    } doubles[] = {{"1.5e2", 150}, {" +2.5", 2.5}, {"nan", 0}, {"inf", 0}, {"x", 0}, {"3,5", 3}};
    // Exact comparison is fine here, because 150, 2.5, 3 and 0 have exact binary forms.
    for (const auto& d : doubles)
        EXPECT_EQ(ColumnDouble(d.text, std::strlen(d.text)), d.value) << d.text;
}

TEST(RowFields, FormatsNumbersAndDates)
{
    Rows rows;
    const LiteratureRow& row = *rows.Make({{0, "7"}, {2, "45000.5"}, {4, "0"}, {5, "2"}});
    EXPECT_EQ(FormatFieldText(row, 0), "7");
    EXPECT_EQ(FormatFieldText(row, 5), "2");
    // Days are counted from 1899-12-30 and the fraction is the time of day: 45000 is 15 March 2023
    // and .5 is noon.
    EXPECT_EQ(FormatFieldText(row, 2), "2023-03-15 12:00:00");
    EXPECT_EQ(FormatFieldText(row, 4), "") << "a read time of 0 is no date";
    // Formatting gives an empty string for a missing text, where GetFieldText gives null.
    EXPECT_EQ(FormatFieldText(row, 7), "");
}

TEST(RowFields, ChangesOnlyTheFieldsItMayAndKeepsOldTexts)
{
    Rows rows;
    LiteratureRow& row = *rows.Make({{7, "旧标题"}, {16, "作者"}});
    // Kept across the change below to show that SetFieldText puts the new text elsewhere in the
    // arena and does not overwrite the old one.
    const char* oldTitle = GetFieldText(row, 7);

    SetFieldText(row, 7, "新标题", rows.arena);
    SetFieldText(row, 27, "2020", rows.arena);
    // A numeric field takes its new value as text and converts it, so "3" arrives in ReadStatus as
    // the number 3.
    SetFieldText(row, 1, "3", rows.arena);
    // Setting an empty text is the same as having none: the field reads as null afterwards, just
    // as an empty column does after decoding.
    SetFieldText(row, 8, "", rows.arena);
    // The next three changes have to be ignored: field 53 is not loaded, 179 is not taken from a
    // change, and 0 is the row's id, which stays at the 0 it got from the missing column.
    SetFieldText(row, 53, "基金", rows.arena);
    SetFieldText(row, 179, "9.9", rows.arena);
    SetFieldText(row, 0, "99", rows.arena);
    EXPECT_EQ(Text(row, 7), "新标题");
    EXPECT_STREQ(oldTitle, "旧标题") << "an old text stays valid";
    EXPECT_EQ(Text(row, 16), "作者");
    EXPECT_EQ(Text(row, 27), "2020");
    EXPECT_EQ(row.ReadStatus, 3);
    EXPECT_EQ(Text(row, 8), "(null)");
    EXPECT_EQ(Text(row, 53), "(null)");
    EXPECT_EQ(Text(row, 179), "(null)");
    EXPECT_EQ(row.LIID, 0);
}

TEST(RowFields, TextsBeyondSixteenBitOffsetsAreKeptWholeAndSearched)
{
    // Offsets of 16 bits reach 32 KB of a row's texts; longer ones take the
    // wide form, also when a change makes them long or short again.
    const std::string longText = std::string(40000, 'x') + " needle";
    Rows rows;
    // Three changes of form: from long to short, from short to long, and from long to long. The
    // long text has 40007 bytes, above the 32767 that a signed 16-bit offset can reach.
    const struct {
        std::string abstract;
        std::string newAbstract;
    } cases[] = {{longText, "short"}, {"short", longText}, {longText, longText + "!"}};
    for (const auto& c : cases) {
        LiteratureRow& row = *rows.Make({{7, "题名"}, {9, c.abstract}, {75, "10.1/doi"}});
        EXPECT_EQ(Text(row, 9), c.abstract);
        EXPECT_EQ(Text(row, 75), "10.1/doi");
        // The word stands behind 40000 other characters, so it is found only if the search goes
        // through the whole abstract. The capitals in the pattern must not matter.
        EXPECT_EQ(MatchesSearchText(row, SearchPattern("NEEDLE")), c.abstract == longText);
        SetFieldText(row, 9, c.newAbstract, rows.arena);
        // After the change the title and the DOI are read again as well, because a change of form
        // must not disturb the neighbours of the changed text.
        EXPECT_EQ(Text(row, 9), c.newAbstract);
        EXPECT_EQ(Text(row, 7), "题名");
        EXPECT_EQ(Text(row, 75), "10.1/doi");
        EXPECT_EQ(MatchesSearchText(row, SearchPattern("needle")),
                  c.newAbstract.find("needle") != std::string::npos);
        EXPECT_TRUE(MatchesSearchText(row, SearchPattern("10.1/")));
    }
}

TEST(RowFields, IconsFollowReadMarksFavouritesAndAttachments)
{
    Rows rows;
    LiteratureRow& row = *rows.Make({});
    // Up to status 2 a favourite adds 3 to the status, so 2 becomes 5. The entries for 3 and 7 fit
    // status + 5, and 5 more for a favourite: 3 gives 8, and 7 as a favourite gives 7 + 5 + 5 =
    // 17. Statuses 8, 9 and -1 have entries of their own because they lie outside that pattern.
    const struct {
        int status;
        bool favourite;
        int icon;
    } readMarks[] = {{0, false, 0}, {2, false, 2}, {0, true, 3},  {2, true, 5},  {3, false, 8},
                     {7, true, 17}, {8, false, 22}, {9, true, 23}, {-1, false, 4}};
    for (const auto& c : readMarks) {
        // One row serves all the cases, so the icon has to be worked out from the present values
        // at each call and not remembered.
        row.ReadStatus = c.status;
        row.Favourite = c.favourite;
        EXPECT_EQ(GetIconIndex(row, 0), c.icon) << c.status << (c.favourite ? " favourite" : "");
    }
    // The abstract and the attachment flags decide together: a free link without an abstract gives
    // 20, and with an abstract and a full text it gives 19.
    const struct {
        const char* abstract;
        int flags;
        int icon;
    } attachments[] = {{nullptr, 0, 6}, {"摘要", 0, 7}, {"摘要", kRowFullText | kRowFreeLink, 19}, {nullptr, kRowFreeLink, 20}};
    for (const auto& c : attachments) {
        LiteratureRow& withAbstract = *rows.Make({{9, c.abstract ? std::optional<std::string>(c.abstract) : std::nullopt}});
        // The flags are set directly, as none of the column texts given to Make stands for an
        // attachment.
        withAbstract.Flags = c.flags;
        EXPECT_EQ(GetIconIndex(withAbstract, 1), c.icon) << c.icon;
    }
    // Only columns 0 and 1 are given icons in this test; another column number gets 0 rather than
    // an error.
    EXPECT_EQ(GetIconIndex(row, 2), 0);
}

std::vector<std::string> Titles(const std::vector<LiteratureRow*>& sorted)
{
    std::vector<std::string> titles;
    for (const LiteratureRow* row : sorted)
        titles.push_back(Text(*row, 7));
    return titles;
}

TEST(RowOrder, SortsTitlesInPinyinOrderWithMissingTitlesFirst)
{
    Rows rows;
    std::vector<LiteratureRow*> list;
    for (const char* title : {"重庆", "北京", "", "安徽", "Zebra", "apple", "北京大学"})
        list.push_back(rows.Titled(*title ? std::optional<std::string>(title) : std::nullopt));

    // The expected order has the missing title first, then Latin letters by code, which puts
    // "Zebra" (Z is 0x5A) before "apple" (a is 0x61), then Chinese by sound: an, bei, chong. A
    // text that begins another one comes before it, as 北京 does before 北京大学.
    const RowSortKey ascending[] = {{7, true}};
    SortRows(list, ascending);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"(null)", "Zebra", "apple", "安徽", "北京", "北京大学", "重庆"}));
    const RowSortKey descending[] = {{7, false}};
    // Descending is the full reverse, so the missing title moves to the end instead of staying in
    // front.
    SortRows(list, descending);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"重庆", "北京大学", "北京", "安徽", "apple", "Zebra", "(null)"}));
}

TEST(RowOrder, ASecondKeyDecidesBetweenEqualFirstKeys)
{
    Rows rows;
    std::vector<LiteratureRow*> list = {rows.Make({{27, "2020"}, {7, "乙"}}), rows.Make({{27, "2019"}, {7, "丙"}}),
                                        rows.Make({{27, "2020"}, {7, "甲"}})};
    // Each key has its own direction. The two rows of 2020 come first and tie, so the title
    // decides between them: descending, 乙 (yi) stands before 甲 (jia).
    const RowSortKey keys[] = {{27, false}, {7, false}};
    SortRows(list, keys);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"乙", "甲", "丙"}));
}

TEST(RowOrder, TheReadMarkColumnOrdersUnreadReadEssenceFavouritesMarks)
{
    Rows rows;
    std::vector<LiteratureRow*> list;
    const std::pair<int, bool> states[] = {{4, false}, {1, true}, {2, false}, {0, false}, {1, false}};
    for (const auto& [status, favourite] : states) {
        LiteratureRow* row = rows.Make({});
        row->ReadStatus = status;
        row->Favourite = favourite;
        list.push_back(row);
    }
    // The order follows the icon, not the bare status: the favourite with status 1 has icon 4 and
    // comes after the plain row with status 2. Sorting by ReadStatus alone would put it before
    // that row.
    const RowSortKey keys[] = {{kReadMarkIconField, true}};
    SortRows(list, keys);
    std::vector<int> icons;
    for (const LiteratureRow* row : list)
        icons.push_back(GetIconIndex(*row, 0));
    EXPECT_EQ(icons, (std::vector<int>{0, 1, 2, 4, 9}));
}

// Texts that share long beginnings, mix scripts, carry characters beyond
// the basic plane and bytes that are no UTF-8: the sort keys must order
// them exactly as the full comparison does.
std::string RandomText(std::mt19937& random)
{
    // "\xE4\xB8" is the start of a three-byte character without its last byte, and "\xFF" cannot
    // occur in UTF-8 at all.
    static const std::vector<std::string> pieces = {
        "北", "京", "重", "庆", "安", "徽", "A", "a", "Z", "0", " ", "😀", "\xE4\xB8", "\xFF", "é", "北京北京北京"};
    // Some begin with more than a sort key holds inline, or with just as
    // much as it holds.
    static const std::string beginnings[] = {"", "", "", "", "北京北京北京北京北京北京北京北京北京北京",
                                             std::string(53, 'm')};
    // Four of the six beginnings are empty, so about a third of the texts share a long start and
    // differ only behind it.
    std::string text = beginnings[random() % std::size(beginnings)];
    // From none to eight pieces. An empty beginning with no pieces gives an empty text, which the
    // caller turns into a missing title.
    const int length = static_cast<int>(random() % 9);
    for (int i = 0; i < length; ++i)
        text += pieces[random() % pieces.size()];
    return text;
}

TEST(RowOrder, SortKeysAgreeWithThePinyinComparison)
{
    Rows rows;
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<LiteratureRow*> list;
    for (int i = 0; i < 3000; ++i) {
        const std::string title = RandomText(random);
        // The ids and times are drawn from small ranges on purpose: 3000 rows share 50 ids and the
        // five times 0 to 2.0, so first keys tie often and the later keys get to decide.
        list.push_back(rows.Make({{7, title.empty() ? std::nullopt : std::optional<std::string>(title)},
                                  {0, std::to_string(random() % 50)},
                                  {2, std::to_string(random() % 5 * 0.5)}}));
    }
    const std::vector<std::vector<RowSortKey>> keySets = {
        {{7, true}}, {{7, false}}, {{0, true}, {7, false}}, {{2, false}, {0, true}, {7, true}}, {{7, true}, {0, false}}};
    // One part, and parts sorted on several cores and merged (three and
    // four of them where the machine has the cores).
    const std::size_t partSizes[] = {kSortRowsPerPart, 1000, 700};
    for (const auto& keys : keySets) {
        for (const std::size_t rowsPerPart : partSizes) {
            // Without a new shuffle, the second and third part sizes would be handed a list that
            // is already in order and would prove little.
            std::shuffle(list.begin(), list.end(), random);
            SortRows(list, keys, rowsPerPart);
            // Looking at neighbours is enough, since an order that holds between each pair of
            // neighbours holds for the whole list. The first key that differs decides, with its
            // sign turned for a descending key. Equal rows may stand either way round, so nothing
            // is asked about stability.
            for (std::size_t i = 1; i < list.size(); ++i) {
                int order = 0;
                for (const RowSortKey& key : keys) {
                    order = LiteratureRowCompare(*list[i - 1], *list[i], key.fieldId);
                    if (order != 0) {
                        order = key.ascending ? order : -order;
                        break;
                    }
                }
                ASSERT_LE(order, 0) << "rows " << i - 1 << " and " << i << ": " << Text(*list[i - 1], 7) << " / "
                                    << Text(*list[i], 7) << " (parts of " << rowsPerPart << ")";
            }
            // The order alone would not reveal a merge that dropped one row and wrote another
            // twice; 3000 different pointers do.
            ASSERT_EQ(std::set<LiteratureRow*>(list.begin(), list.end()).size(), 3000u);
        }
    }
}

TEST(SearchMatch, FindsTheTextAsFindStringNoCaseDoes)
{
    std::mt19937 random(11);
    const std::string alphabet = "abcABC xyzé高血压0%";
    // Picks single bytes, not characters. The alphabet holds multi-byte ones such as é and 高, so
    // patterns and texts often contain broken pieces of UTF-8, and both searches have to agree on
    // those too.
    const auto randomText = [&](int maxLength) {
        std::string text;
        const int length = static_cast<int>(random() % static_cast<unsigned>(maxLength + 1));
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        // Lengths 0 to 4 include the empty pattern, for which the two searches must give the same
        // answer as well.
        const std::string pattern = randomText(4);
        const std::string text = randomText(30);
        // Compares whether there is a match, not where: FindStringNoCase returns a pointer and
        // FoundIn a yes or no.
        EXPECT_EQ(SearchPattern(pattern).FoundIn(text.c_str()), FindStringNoCase(text.c_str(), pattern.c_str()) != nullptr)
            << '"' << pattern << "\" in \"" << text << '"';
    }
    EXPECT_FALSE(SearchPattern("x").FoundIn(nullptr));
}

TEST(SearchMatch, SearchesTheListedFieldsOnly)
{
    Rows rows;
    const struct {
        int fieldId;
        bool searched;
    } cases[] = {{6, false}, {7, true},  {11, true}, {26, true},  {27, true},  {31, true},  {32, true},
                 {52, true}, {54, true}, {58, true}, {75, true}, {76, false}, {77, false}, {78, false}};
    const SearchPattern pattern("hypertension");
    for (const auto& c : cases) {
        // A row with one text at a time, so a hit can come from no other field. The capitals also
        // check that case is ignored.
        const LiteratureRow& row = *rows.Make({{c.fieldId, "Essential HYPERTENSION study"}});
        EXPECT_EQ(MatchesSearchText(row, pattern), c.searched) << "field " << c.fieldId;
    }
    LiteratureRow& labelled = *rows.Make({});
    // The class label is shown with the row but is not part of the searched text.
    labelled.ClassLabel = "hypertension";
    EXPECT_FALSE(MatchesSearchText(labelled, pattern));

    // Unsearched fields around searched ones, and a match that would run
    // from one field into the next.
    LiteratureRow& mixed = *rows.Make({{6, "hypertension"}, {7, "hyper"}, {8, "tension"}, {78, "HYPERTENSION"}});
    EXPECT_FALSE(MatchesSearchText(mixed, pattern));
    // The same row is searched again after the change, so the search has to see the present text
    // of field 8 and not the one the row was decoded with.
    SetFieldText(mixed, 8, "essential hypertension", rows.arena);
    EXPECT_TRUE(MatchesSearchText(mixed, pattern));
}

} // namespace
