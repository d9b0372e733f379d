/*
 * Builds a row's three cells in the order of Column, which Item relies on.
 */
#include "Perioscan/TermRecord.h"

namespace Perioscan {

CTermRecord::CTermRecord(const std::string& logic, const std::string& field, const std::string& term)
    : items_{CTermRecordItem(logic, !logic.empty()), CTermRecordItem(field, true), CTermRecordItem(term, true)}
{
}

} // namespace Perioscan
