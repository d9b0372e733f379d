/*
 * Checks how author names are split, rewritten and joined into the author list of a reference. The
 * single-name tests run tables in which one stored name has two expected forms, so both styles are
 * checked on the same input. The list test builds a few rules, derives variants from them by
 * copying, and runs them over persons and bodies in different orders. Each table row carries a
 * label that appears in the failure message.
 */
#include "FolIO/citation/AuthorList.h"

#include <gtest/gtest.h>

namespace {

using FolIO::AuthorRule;
using FolIO::FormatAuthorList;
using FolIO::FormatAuthorName;
using FolIO::NameForm;
using FolIO::SplitAuthors;

// One stored name with its expected result in both abbreviating forms. Both tables use it, so a
// new row must give both texts even when they are equal, as for Chinese names and bodies.
struct NameCase {
    // Shown only when a row fails; it takes no part in the comparison.
    const char* label;
    const char* name;
    // Expected for SurnameInitials: the surname as written, the initials joined without blanks, as
    // in "Smith JA".
    const char* initials;
    // Expected for SurnameUpperInitials: a person's surname in capitals and the initials set
    // apart, as in "SMITH J A". Bodies keep their own case.
    const char* upper;
};

// Vancouver writes "Surname Initials", GB/T 7714 "SURNAME I N".
const NameCase kNames[] = {
    {"RIS surname, given", "Smith, John A.", "Smith JA", "SMITH J A"},
    {"RIS initials with periods", "Smith, J.A.", "Smith JA", "SMITH J A"},
    {"MEDLINE form stays", "Smith JA", "Smith JA", "SMITH J A"},
    {"given names first", "John Adam Smith", "Smith JA", "SMITH J A"},
    {"compound surname with initials", "van der Berg HJ", "van der Berg HJ", "VAN DER BERG H J"},
    {"hyphenated given name", "Dupont, Jean-Pierre", "Dupont JP", "DUPONT J P"},
    {"surname alone", "Cochrane", "Cochrane", "COCHRANE"},
    {"pinyin name", "Zhang, San", "Zhang S", "ZHANG S"},
    {"Chinese name as it stands", "欧阳修", "欧阳修", "欧阳修"},
    {"blanks around", "  Lee, Kim  ", "Lee K", "LEE K"},
    // The forms of one author as the sources write them.
    {"surname initial", "Liu R", "Liu R", "LIU R"},
    {"surname initial with period", "Liu R.", "Liu R", "LIU R"},
    {"surname, initial with period", "Liu, R.", "Liu R", "LIU R"},
    {"surname, given name", "Liu, Rong", "Liu R", "LIU R"},
    {"given name first", "Rong Liu", "Liu R", "LIU R"},
    {"initial first", "R. Liu", "Liu R", "LIU R"},
    {"two initials with periods", "Adler D.G.", "Adler DG", "ADLER D G"},
    {"surname, two initials apart", "Adler, D. G.", "Adler DG", "ADLER D G"},
    {"two initials apart after the surname", "Adler D. G.", "Adler DG", "ADLER D G"},
    {"hyphenated surname, initial with period", "Quintanilla-Dieck L.", "Quintanilla-Dieck L",
     "QUINTANILLA-DIECK L"},
    {"surname with particles, initial with period", "van der Berg J.", "van der Berg J", "VAN DER BERG J"},
    {"apostrophe in the surname", "O'Brien K.", "O'Brien K", "O'BRIEN K"},
    {"particle before the surname, given name first", "Ludwig van Beethoven", "van Beethoven L",
     "VAN BEETHOVEN L"},
    {"Chinese name", "王晓明", "王晓明", "王晓明"},
    {"Chinese compound surname", "欧阳明", "欧阳明", "欧阳明"},
    {"corporate author", "World Health Organization", "World Health Organization", "World Health Organization"},
    {"corporate author with a number", "GBD 2019 Diseases and Injuries Collaborators",
     "GBD 2019 Diseases and Injuries Collaborators", "GBD 2019 Diseases and Injuries Collaborators"},
    {"accented surname and given name", "Müller, Éva", "Müller É", "MÜLLER É"},
    // As the corpus's RIS, MEDLINE and Web of Science files write them.
    {"RIS from Web of Science: initials without periods", "Luke, TJ", "Luke TJ", "LUKE T J"},
    {"Web of Science: hyphenated surname", "Parkes-Loach, PS", "Parkes-Loach PS", "PARKES-LOACH P S"},
    {"RIS: no blank after the comma", "Gálvez-Ruiz,M. J.", "Gálvez-Ruiz MJ", "GÁLVEZ-RUIZ M J"},
    {"RIS: given name and initial", "Shannon,Claude E.", "Shannon CE", "SHANNON C E"},
    {"RIS: two-letter given name", "Dobrokhotova, Yu E.", "Dobrokhotova YE", "DOBROKHOTOVA Y E"},
    {"RIS: initials apart", "de Hoon, M J L", "de Hoon MJL", "DE HOON M J L"},
    {"Embase: initial with period", "Babur O.", "Babur O", "BABUR O"},
    {"Embase: hyphenated surname", "Vogel-Heuser B.", "Vogel-Heuser B", "VOGEL-HEUSER B"},
    {"MEDLINE AU", "de Hoon MJ", "de Hoon MJ", "DE HOON M J"},
    {"MEDLINE FAU", "Kassin, Saul M", "Kassin SM", "KASSIN S M"},
    // A body the import marks with a comma after it is never split.
    {"group author without a mark word", "corporater,", "corporater", "corporater"},
    {"group author with a comma inside", "National Institutes of Health, Office of AIDS Research,",
     "National Institutes of Health, Office of AIDS Research",
     "National Institutes of Health, Office of AIDS Research"},
    // A surname that is also a body's word is still a surname.
    {"surname Board with an initial", "Board J", "Board J", "BOARD J"},
    {"surname Center with initials", "Center KJ", "Center KJ", "CENTER K J"},
    {"a body ending in capitals", "American Heart Association AHA", "American Heart Association AHA",
     "American Heart Association AHA"},
};

// The rows lead several spellings of one author to one result: "Liu R.", "Liu, Rong", "Rong Liu"
// and "R. Liu" all become "Liu R". Others hold the limits of the rewriting: "World Health
// Organization" must not be taken for a person, while "Board J" must be.
TEST(AuthorNameTest, FormsOfOneName)
{
    for (const NameCase& c : kNames) {
        // The label names the row in a failure. EXPECT_EQ does not stop the test, so one run shows
        // all rows that fail.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatAuthorName(c.name, NameForm::SurnameInitials), c.initials);
        EXPECT_EQ(FormatAuthorName(c.name, NameForm::SurnameUpperInitials), c.upper);
    }
}

// A generation suffix stays after the initials: Vancouver numbers II to IV
// ("Gilstrap LC 3rd"), GB/T 7714 keeps the suffix as written.
const NameCase kSuffixes[] = {
    {"RIS: suffix after a comma with a period", "Smith, John, Jr.", "Smith J Jr", "SMITH J Jr"},
    {"RIS: suffix after a comma without a period", "Smith, John, Jr", "Smith J Jr", "SMITH J Jr"},
    {"RIS: Roman numeral", "Gilstrap, Larry C., III", "Gilstrap LC 3rd", "GILSTRAP L C III"},
    {"RIS: second", "Hooper, Kim, II", "Hooper K 2nd", "HOOPER K II"},
    {"RIS: fourth", "King, Martin L., IV", "King ML 4th", "KING M L IV"},
    {"RIS: senior", "Sodeman, William A., Sr.", "Sodeman WA Sr", "SODEMAN W A Sr"},
    {"MEDLINE FAU", "Gilstrap, Larry C 3rd", "Gilstrap LC 3rd", "GILSTRAP L C 3rd"},
    {"MEDLINE FAU with Jr", "Smith, John Jr", "Smith J Jr", "SMITH J Jr"},
    {"MEDLINE AU", "Smith J Jr", "Smith J Jr", "SMITH J Jr"},
    {"MEDLINE AU with a number", "Gilstrap LC 3rd", "Gilstrap LC 3rd", "GILSTRAP L C 3rd"},
    {"MEDLINE AU with a Roman numeral", "Gilstrap LC III", "Gilstrap LC 3rd", "GILSTRAP L C III"},
    {"given names first", "John Smith Jr.", "Smith J Jr", "SMITH J Jr"},
    {"Scopus: suffix after the surname", "Harrell Jr., F.E.", "Harrell FE Jr", "HARRELL F E Jr"},
    {"Scopus: Roman numeral after the surname", "Gilstrap III, L.C.", "Gilstrap LC 3rd", "GILSTRAP L C III"},
    {"suffix between surname and given names", "Harrell, Jr., Frank E.", "Harrell FE Jr", "HARRELL F E Jr"},
    {"surname of two words before the suffix", "Van Buren Jr., Martin", "Van Buren M Jr", "VAN BUREN M Jr"},
    {"initials alone are no suffix", "Smith II", "Smith II", "SMITH I I"},
    {"an organisation keeps its number", "Working Group II", "Working Group II", "Working Group II"},
    {"initials after a compound surname", "van der Berg IV", "van der Berg IV", "VAN DER BERG I V"},
    {"capital initials like a suffix", "van der Berg JR", "van der Berg JR", "VAN DER BERG J R"},
    {"RIS: number after initials", "Smith J 2nd", "Smith J 2nd", "SMITH J 2nd"},
    {"surname that is a body's word", "Board J 3rd", "Board J 3rd", "BOARD J 3rd"},
    {"Scopus: body's word as surname", "Center Jr., K.J.", "Center KJ Jr", "CENTER K J Jr"},
};

// The suffix is found in several places: "Harrell Jr., F.E." and "Harrell, Jr., Frank E." both
// give "Harrell FE Jr". The counterexamples matter as much: "Smith II" has no other given name, so
// II is read as initials and gives "SMITH I I", and the capitals in "van der Berg JR" are initials
// as well.
TEST(AuthorNameTest, SuffixesStayAfterTheInitials)
{
    for (const NameCase& c : kSuffixes) {
        SCOPED_TRACE(c.label);
        // The forms part on Roman numerals: "Gilstrap, Larry C., III" ends in "3rd" here but keeps
        // "III" in the form below. A suffix stored as "3rd" is the same in both.
        EXPECT_EQ(FormatAuthorName(c.name, NameForm::SurnameInitials), c.initials);
        EXPECT_EQ(FormatAuthorName(c.name, NameForm::SurnameUpperInitials), c.upper);
    }
}

TEST(AuthorNameTest, AsIsOnlyTrims)
{
    // The comma and the periods inside the name must survive; only the outer blanks go.
    EXPECT_EQ(FormatAuthorName("  Smith, J.A.  ", NameForm::AsIs), "Smith, J.A.");
}

TEST(AuthorNameTest, SplitsAtEverySeparatorRecordsUse)
{
    // Covers the semicolon, its full-width form and a line break. The comma must not split, since
    // it belongs to "Smith, J". The "\r\n" pair, the doubled semicolon and the blank tail must
    // leave no empty names behind.
    EXPECT_EQ(SplitAuthors("Smith, J;Lee K；张三\r\n李四;;  "),
              (std::vector<std::string>{"Smith, J", "Lee K", "张三", "李四"}));
    EXPECT_TRUE(SplitAuthors("").empty());
}

// Gives the first `count` persons of a fixed list, so the expected texts of the cases share their
// beginnings. `count` must lie between 0 and 7, the length of the array.
std::vector<std::string> Names(int count)
{
    const char* all[] = {"Smith, John", "Lee, Kim", "Wong, Ann", "Brown, Peter", "Garcia, Luis", "Müller, Eva",
                         "Khan, Omar"};
    // The strings are copied into the vector, so the result does not depend on the local array.
    return std::vector<std::string>(all, all + count);
}

// Each case gives a list of names, a rule and the language, and expects the whole joined text, so
// separators and the place of "et al." are checked along with the names.
TEST(AuthorListTest, CutAfterTheRulesNumberWithEtAlOfTheLanguage)
{
    // No separator is set here; the ", " between names in the expected texts comes from the
    // defaults of AuthorRule.
    AuthorRule vancouver;
    vancouver.form = NameForm::SurnameInitials;
    vancouver.max = 6;
    vancouver.keep = 6;
    vancouver.etAl = ", et al.";
    vancouver.etAlChinese = ", 等";
    // A copy, so both "et al." texts carry over and only the name form and the numbers differ.
    AuthorRule gbt = vancouver;
    gbt.form = NameForm::SurnameUpperInitials;
    gbt.max = 3;
    gbt.keep = 3;
    // A rule left at its defaults: the names are neither rewritten nor cut.
    const AuthorRule asStored;
    // Only this copy gets a group separator. `gbt` stays without one, so its cases show a body
    // joined with the ordinary ", ".
    AuthorRule vancouverGroups = vancouver;
    vancouverGroups.groupSeparator = "; ";
    // Seven persons and a body make eight entries. With a limit of six, the seventh person is cut,
    // yet the body still follows after "et al.", which shows that bodies are not cut.
    std::vector<std::string> sevenAndGroup = Names(7);
    // The comma at the end marks the entry as a body; it must not appear in the result.
    sevenAndGroup.push_back("GBD 2016 Stroke Collaborators,");
    // The same entries with the body in front. Under `gbt` three persons must still follow it, so
    // the body does not use up one of the three places.
    std::vector<std::string> groupAndSeven = Names(7);
    groupAndSeven.insert(groupAndSeven.begin(), "GBD 2016 Stroke Collaborators,");

    struct Case {
        const char* label;
        std::vector<std::string> names;
        // Held by reference, so the rules above must stay alive and unchanged until the loop has
        // run.
        const AuthorRule& rule;
        // Selects the language of "et al.": four Chinese names under `gbt` end in ", 等" after the
        // third.
        bool chinese;
        const char* expected;
    } cases[] = {
        {"one author", Names(1), vancouver, false, "Smith J"},
        {"three within both rules", Names(3), gbt, false, "SMITH J, LEE K, WONG A"},
        {"seven cut to six", Names(7), vancouver, false, "Smith J, Lee K, Wong A, Brown P, Garcia L, Müller E, et al."},
        {"six are not cut", Names(6), vancouver, false, "Smith J, Lee K, Wong A, Brown P, Garcia L, Müller E"},
        {"four cut to three", Names(4), gbt, false, "SMITH J, LEE K, WONG A, et al."},
        {"Chinese reference ends with 等", {"张三", "李四", "王五", "赵六"}, gbt, true, "张三, 李四, 王五, 等"},
        {"no names", {}, gbt, false, ""},
        // Names keep the record's order, bodies too; "et al." cuts the
        // persons only.
        {"group before the persons", {"GBD 2016 Stroke Collaborators,", "Johnson, Catherine Owens", "Nguyen, Minh"},
         vancouverGroups, false, "GBD 2016 Stroke Collaborators; Johnson CO, Nguyen M"},
        {"group between persons", {"Margulies EH", "NISC Comparative Sequencing Program,", "Maduro VV", "Thomas PJ"},
         vancouverGroups, false, "Margulies EH; NISC Comparative Sequencing Program; Maduro VV, Thomas PJ"},
        {"group after et al.", sevenAndGroup, vancouverGroups, false,
         "Smith J, Lee K, Wong A, Brown P, Garcia L, Müller E, et al.; GBD 2016 Stroke Collaborators"},
        {"group after the cut of GB/T", sevenAndGroup, gbt, false,
         "SMITH J, LEE K, WONG A, et al., GBD 2016 Stroke Collaborators"},
        {"group before the cut persons", groupAndSeven, gbt, false,
         "GBD 2016 Stroke Collaborators, SMITH J, LEE K, WONG A, et al."},
        // A person is judged by the name without its suffix, whatever the
        // surname means.
        {"a suffixed person stays first", {"Gilstrap LC 3rd", "Cunningham FG", "Whalley PJ"}, vancouverGroups, false,
         "Gilstrap LC 3rd, Cunningham FG, Whalley PJ"},
        {"surnames that are body words", {"Board J", "Center KJ", "Smith J 2nd"}, gbt, false,
         "BOARD J, CENTER K J, SMITH J 2nd"},
        {"a group alone", {"GBD 2016 Stroke Collaborators,"}, vancouverGroups, false, "GBD 2016 Stroke Collaborators"},
        {"names as stored keep their order, a group loses its mark", {"GBD 2016 Stroke Collaborators,", "Lee, Kim"},
         asStored, false, "GBD 2016 Stroke Collaborators, Lee, Kim"},
        {"an organisation the name tells", {"World Health Organization", "Smith, John"}, vancouverGroups, false,
         "World Health Organization; Smith J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The empty list must give an empty text, without any separator or "et al.".
        EXPECT_EQ(FormatAuthorList(c.names, c.rule, c.chinese), c.expected);
    }
}

} // namespace
