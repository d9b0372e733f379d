#pragma once
// What the search form does with its term list, apart from the window: the
// rows of a database's field list, a setting put into the rows, the rows
// applied to a setting, and the year range in search order.

#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PluginConfig.h"
#include "Perioscan/TermRecord.h"

#include <string>
#include <utility>
#include <vector>

namespace Perioscan {

// The year a search without a begin year starts at.
inline constexpr int kFirstSearchYear = 1989;

// One row per field, in order, joined by "与"; the first row has no logic
// word.
std::vector<CTermRecord> TermRowsFor(const std::vector<SearchField>& fields);

// The setting's terms into the rows, as long as rows remain: the field's
// caption (empty for a code not in the list), the term and the logic word
// of the term (the first row keeps none). The terms of the other rows are
// emptied.
void PutTermsIntoRows(const std::vector<SearchTerm>& terms, const std::vector<SearchField>& fields,
                      std::vector<CTermRecord>& rows);

// The rows whose term is not blank as the setting's terms: the logic name of
// the row's word, the code of its caption, the trimmed term.
std::vector<SearchTerm> TermsFromRows(const std::vector<CTermRecord>& rows, const std::vector<SearchField>& fields);

// True when some row's term is not blank.
bool HasTerms(const std::vector<CTermRecord>& rows);

// The two year boxes' values as a range: the smaller first; a negative
// begin is the first search year, a negative end the current year.
std::pair<int, int> OrderedYears(int first, int second, int currentYear);

// The current local year.
int CurrentYear();

std::string TrimmedTerm(const std::string& text);

} // namespace Perioscan
