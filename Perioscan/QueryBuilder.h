#pragma once
// The two forms of a search: the expression the periodical site's advanced
// search takes ("T=癌*K=肝") and the form the search history shows the user
// ("癌[T] 与 肝[K]"), both made from the setting's term list; and the query
// that looks up a local record for a record update.

#include "Perioscan/NSearchSetting.h"

#include <string>

namespace Perioscan {

// The site's field codes the record-update query writes.
inline constexpr const char* kTitleField = "T";
inline constexpr const char* kJournalField = "J";
// The sub-database record updates search.
inline constexpr const char* kRecordUpdateSubDb = "PSO_MZ";

// Rebuilds both expressions of `data` from its terms.
void BuildExpressions(SearchSettingData& data);

// Replaces the terms with the title (trimmed) and the journal of a local
// record, joined by AND, and the years with `year` when it is a number;
// then rebuilds the expressions.
void BuildRecordUpdateQuery(SearchSettingData& data, const std::string& title, const std::string& journal,
                            const std::string& year);

} // namespace Perioscan
