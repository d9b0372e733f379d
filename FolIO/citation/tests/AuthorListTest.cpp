#include "FolIO/citation/AuthorList.h"

#include <gtest/gtest.h>

namespace {

using FolIO::AuthorRule;
using FolIO::FormatAuthorList;
using FolIO::FormatAuthorName;
using FolIO::NameForm;
using FolIO::SplitAuthors;

struct NameCase {
    const char* label;
    const char* name;
    const char* initials;
    const char* upper;
};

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
};

TEST(AuthorNameTest, FormsOfOneName)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatAuthorName(c.name, NameForm::SurnameInitials), c.initials);
        EXPECT_EQ(FormatAuthorName(c.name, NameForm::SurnameUpperInitials), c.upper);
    }
}

TEST(AuthorNameTest, AsIsOnlyTrims)
{
    EXPECT_EQ(FormatAuthorName("  Smith, J.A.  ", NameForm::AsIs), "Smith, J.A.");
}

TEST(AuthorNameTest, SplitsAtEverySeparatorRecordsUse)
{
    EXPECT_EQ(SplitAuthors("Smith, J;Lee K；张三\r\n李四;;  "),
              (std::vector<std::string>{"Smith, J", "Lee K", "张三", "李四"}));
    EXPECT_TRUE(SplitAuthors("").empty());
}

std::vector<std::string> Names(int count)
{
    const char* all[] = {"Smith, John", "Lee, Kim", "Wong, Ann", "Brown, Peter", "Garcia, Luis", "Müller, Eva",
                         "Khan, Omar"};
    return std::vector<std::string>(all, all + count);
}

TEST(AuthorListTest, CutAfterTheRulesNumberWithEtAlOfTheLanguage)
{
    AuthorRule vancouver;
    vancouver.form = NameForm::SurnameInitials;
    vancouver.max = 6;
    vancouver.keep = 6;
    vancouver.etAl = ", et al.";
    vancouver.etAlChinese = ", 等";
    AuthorRule gbt = vancouver;
    gbt.form = NameForm::SurnameUpperInitials;
    gbt.max = 3;
    gbt.keep = 3;

    struct Case {
        const char* label;
        std::vector<std::string> names;
        const AuthorRule& rule;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatAuthorList(c.names, c.rule, c.chinese), c.expected);
    }
}

} // namespace
