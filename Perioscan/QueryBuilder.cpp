/*
 * Renders the term list as two strings in one pass, one in the site's syntax and one for display,
 * so both hold the same terms in the same order. BuildRecordUpdateQuery first fills that list from
 * a local record and then uses the same rendering.
 */
#include "Perioscan/QueryBuilder.h"

#include "Perioscan/LogicWords.h"

#include <charconv>

namespace Perioscan {

namespace {

std::string Symbol(const std::string& logic)
{
    if (logic == "AND")
        return "*";
    if (logic == "OR")
        return "+";
    if (logic == "NOT")
        return "-";
    // Any other word, the empty one included, goes into the expression unchanged.
    return logic;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

void BuildExpressions(SearchSettingData& data)
{
    data.expression.clear();
    data.expressionForUser.clear();
    bool first = true;
    for (const SearchTerm& term : data.terms) {
        const std::string siteTerm = term.field + "=" + term.content;
        const std::string userTerm = term.content + "[" + term.field + "]";
        // The first term's logic word is ignored, as there is nothing before it to join.
        if (first) {
            data.expression = siteTerm;
            data.expressionForUser = userTerm;
            first = false;
            continue;
        }
        data.expression += Symbol(term.logic) + siteTerm;
        data.expressionForUser += " " + std::string(LogicWordByName(term.logic).shown) + " " + userTerm;
    }
}

void BuildRecordUpdateQuery(SearchSettingData& data, const std::string& title, const std::string& journal,
                            const std::string& year)
{
    data.subDbId = kRecordUpdateSubDb;
    data.terms.clear();
    if (const std::string trimmed = Trimmed(title); !trimmed.empty())
        data.terms.push_back({"", kTitleField, trimmed});
    // Without a title the journal becomes the first term and needs no logic word.
    if (!journal.empty())
        data.terms.push_back({data.terms.empty() ? "" : "AND", kJournalField, journal});
    int number = 0;
    const std::string digits = Trimmed(year);
    const char* end = digits.data() + digits.size();
    // The number must use up the whole text: "2019" sets both years to 2019, while "2019a" stops
    // early and leaves the years as they were, as do an empty text and "0".
    if (const auto [stop, error] = std::from_chars(digits.data(), end, number);
        !digits.empty() && error == std::errc() && stop == end && number > 0)
        data.beginYear = data.endYear = number;
    BuildExpressions(data);
}

} // namespace Perioscan
