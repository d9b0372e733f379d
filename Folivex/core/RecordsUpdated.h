#pragma once
// The notice that stored records' fields were changed behind the list and
// the record editor (an update from the web): the list reads its rows again
// and, when the editor shows one of the records, the editor reads it again
// from the database, so that its next save starts from what is stored
// instead of writing its older copy back.

#include <cstdint>
#include <vector>

void NotifyRecordsUpdated(const std::vector<std::int32_t>& ids);
