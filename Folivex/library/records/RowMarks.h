#pragma once
// The marks of rows that come from other tables than Literature: full texts
// and free links from Adjunct, favourites from FolderNexus, class labels
// from ClassLabel. The loader marks each batch of new rows with them, and the
// record set marks single records it reads again.

#include "FolIO/ISqlDatabase.h"
#include "Folivex/library/records/LiteratureRow.h"
#include "Folivex/library/records/RecordArena.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Sets the rows' flags anew: review (PubType holds "review" in any ASCII
// case, or "综述"), essence (ReadStatus 2), full text (an attachment of kind
// 1) and free link (a link, kind 3, with bit 0x2000). With favourite folder
// ids ("5,12,..."), also sets the favourite mark of the rows in those
// folders; without, the marks stay as they are.
void MarkRows(const SqlConnection& database, const std::vector<LiteratureRow*>& rows,
              const std::string& favouriteFolderIds);

// The titles of the class labels of the records from LIID `first` to `last`,
// joined by "," in label order, one entry per record that has any, by LIID.
using ClassLabels = MappedVector<std::pair<std::int32_t, std::string>>;
ClassLabels ReadClassLabels(const SqlConnection& database, std::int32_t first, std::int32_t last);
