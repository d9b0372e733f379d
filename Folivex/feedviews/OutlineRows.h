#pragma once
// The outlines of an OPML document as the import lists them: depth first,
// each row with the index of its group row (-1 at the top).
//
// Files of other readers name things their own way: an outline without
// `title` and `text` is named by its address, one without `xmlUrl` takes
// `url` (unless its type says it is a link or an included file, not a
// feed). A channel whose address is not an http or https one is listed
// unticked with the reason, as 新建频道 refuses it.

#include <string>
#include <vector>

#include "Folivex/feedviews/OutlineInfo.h"

struct IOPML;

struct OutlineRow {
    int parent = -1;
    OutlineInfo info;
    // Why the channel cannot be imported; empty when it can.
    std::string refusal;
};

// Raises CComError when the document cannot be read.
std::vector<OutlineRow> ReadOutlineRows(IOPML* opml);
