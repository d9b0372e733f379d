/*
 * Converts between search terms, which hold logic names and field codes, and the rows of the form,
 * which hold the words and captions the user sees. TermRowsFor makes the default rows,
 * PutTermsIntoRows overwrites them from a setting, and TermsFromRows reads them back. Captions and
 * logic words are the only link back to codes and names, so both directions need the same field
 * list and logic table.
 */
#include "Perioscan/TermList.h"

#include "Perioscan/LogicWords.h"

#include <algorithm>
#include <ctime>

namespace Perioscan {

namespace {

// An empty word, as the first row has, or an unknown one falls back to the table's first entry, so
// a reference is always returned.
const LogicWord& LogicWordByShown(const std::string& shown)
{
    for (const LogicWord& word : kLogicWords)
        if (!shown.empty() && word.shown == shown)
            return word;
    return kLogicWords[0];
}

} // namespace

std::string TrimmedTerm(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    // For blank text both ends meet and the result is empty, which is how callers recognise a row
    // without a term.
    return text.substr(first, last - first);
}

std::vector<CTermRecord> TermRowsFor(const std::vector<SearchField>& fields)
{
    std::vector<CTermRecord> rows;
    // Only the first row finds the list empty; its empty logic word also closes that cell to
    // editing.
    for (const SearchField& field : fields)
        rows.emplace_back(rows.empty() ? std::string() : std::string(LogicWordByName("AND").shown), field.name,
                          std::string());
    return rows;
}

void PutTermsIntoRows(const std::vector<SearchTerm>& terms, const std::vector<SearchField>& fields,
                      std::vector<CTermRecord>& rows)
{
    std::size_t row = 0;
    // Stops at the shorter of the two lists, so terms beyond the last row are not shown.
    for (; row < rows.size() && row < terms.size(); ++row) {
        const SearchTerm& term = terms[row];
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const SearchField& f) { return f.id == term.field; });
        rows[row].Item(CTermRecord::kField).SetText(field == fields.end() ? std::string() : field->name);
        rows[row].Item(CTermRecord::kTerm).SetText(term.content);
        // An OR or NOT search comes back as it was run, not as AND.
        CTermRecordItem& logic = rows[row].Item(CTermRecord::kLogic);
        // The first row's closed cell is skipped. A logic name whose table entry has code 0 is
        // shown as AND.
        if (logic.Editable())
            logic.SetText(std::string(LogicWordByName(term.logic).code != 0 ? LogicWordByName(term.logic).shown
                                                                              : LogicWordByName("AND").shown));
    }
    // The rows left offer the fields no term names, in the list's order: a
    // term's field left in its default row as well showed twice (刊名 of a
    // record update).
    std::size_t next = 0;
    const auto named = [&](const SearchField& field) {
        return std::any_of(terms.begin(), terms.end(), [&](const SearchTerm& term) { return term.field == field.id; });
    };
    // With the fields A, B, C, three rows and one term on B, the first row shows B and the others
    // A and C. Once the fields run out, a row keeps its caption and only its term is cleared.
    for (; row < rows.size(); ++row) {
        while (next < fields.size() && named(fields[next]))
            ++next;
        if (next < fields.size())
            rows[row].Item(CTermRecord::kField).SetText(fields[next++].name);
        rows[row].Item(CTermRecord::kTerm).SetText(std::string());
    }
}

std::vector<SearchTerm> TermsFromRows(const std::vector<CTermRecord>& rows, const std::vector<SearchField>& fields)
{
    std::vector<SearchTerm> terms;
    for (const CTermRecord& row : rows) {
        std::string content = TrimmedTerm(row.Item(CTermRecord::kTerm).Text());
        if (content.empty())
            continue;
        const std::string& caption = row.Item(CTermRecord::kField).Text();
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [&](const SearchField& f) { return f.name == caption; });
        // Each term keeps the logic word of its own row, even when the rows above were blank and
        // left out.
        terms.push_back({std::string(LogicWordByShown(row.Item(CTermRecord::kLogic).Text()).name),
                         field == fields.end() ? std::string() : field->id, std::move(content)});
    }
    return terms;
}

bool HasTerms(const std::vector<CTermRecord>& rows)
{
    return std::any_of(rows.begin(), rows.end(),
                       [](const CTermRecord& row) { return !TrimmedTerm(row.Item(CTermRecord::kTerm).Text()).empty(); });
}

std::pair<int, int> OrderedYears(int first, int second, int currentYear)
{
    // Sorting first moves a negative value into begin whichever box it came from: -1 and 2005 give
    // 1989 to 2005. The end is negative only when both are.
    int begin = std::min(first, second);
    int end = std::max(first, second);
    if (begin < 0)
        begin = kFirstSearchYear;
    if (end < 0)
        end = currentYear;
    return {begin, end};
}

int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct, so no static buffer is shared between threads.
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

} // namespace Perioscan
