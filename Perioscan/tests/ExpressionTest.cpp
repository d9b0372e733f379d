// The site's expression and the user's form of a search, from search terms
// and from a local record's title, journal and year.

#include "Perioscan/QueryBuilder.h"

#include <gtest/gtest.h>

namespace Perioscan::Test {

// AND, OR and NOT become *, + and - in the site's form and 与, 或 and 非 in the user's. An unknown
// word such as XOR goes into the site's form unchanged and leaves two spaces in the user's.
TEST(PerioscanExpressions, BothFormsFollowTheTerms)
{
    const struct {
        std::vector<SearchTerm> terms;
        const char* expression;
        const char* forUser;
    } cases[] = {
        {{{"", "T", "癌"}}, "T=癌", "癌[T]"},
        {{{"", "T", "癌"}, {"AND", "K", "肝"}}, "T=癌*K=肝", "癌[T] 与 肝[K]"},
        {{{"", "T", "a"}, {"OR", "K", "b"}, {"NOT", "A", "c"}}, "T=a+K=b-A=c", "a[T] 或 b[K] 非 c[A]"},
        {{{"", "T", "a"}, {"XOR", "K", "b"}}, "T=aXORK=b", "a[T]  b[K]"},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        SearchSettingData data;
        // A stale value shows that the builder replaces the text: with no terms it has to end up
        // empty.
        data.expression = "old";
        data.terms = c.terms;
        BuildExpressions(data);
        EXPECT_EQ(data.expression, c.expression);
        EXPECT_EQ(data.expressionForUser, c.forUser);
    }
}

// The title is trimmed, an empty part brings neither a term nor a joining *, and the year "20x0"
// counts as no year and leaves 1989.
TEST(PerioscanExpressions, TheRecordUpdateQueryJoinsTitleAndJournal)
{
    const struct {
        const char* title;
        const char* journal;
        const char* year;
        const char* expression;
        int beginYear;
    } cases[] = {
        {"  肝癌的治疗 ", "中华医学杂志", "2015", "T=肝癌的治疗*J=中华医学杂志", 2015},
        {"肝癌", "", "", "T=肝癌", 1989},
        {"", "", "2010", "", 2010},
        {"", "中华医学杂志", "20x0", "J=中华医学杂志", 1989},
    };
    for (const auto& c : cases) {
        SearchSettingData data;
        // Database and term are preset to wrong values, which the query has to overwrite.
        data.subDbId = "OTHER";
        data.terms = {{"", "K", "旧"}};
        BuildRecordUpdateQuery(data, c.title, c.journal, c.year);
        EXPECT_EQ(data.subDbId, "PSO_MZ");
        EXPECT_EQ(data.expression, c.expression) << c.title;
        EXPECT_EQ(data.beginYear, c.beginYear) << c.title;
        if (c.beginYear != 1989) {
            EXPECT_EQ(data.endYear, c.beginYear);
        }
    }
}

} // namespace Perioscan::Test
