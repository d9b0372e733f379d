#pragma once
// The attachments of the record the tab shows, as the list's rows, and the
// engine calls that add and delete them. A failing engine call throws the
// COM error of its interface; rows read or added before it stay.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ILIRecord;

struct AdjunctRow {
  std::int32_t id = 0;      // the attachment's id
  std::int32_t kind = 0;    // 1 full text, 2 related file, 3 web link, 4 picture
  std::string title;
  std::string link;         // the stored path or web address
  std::string groupText;    // AdjunctRules::GroupText of the kind
};

// Full texts, related files, pictures and web links of the record, each
// group in the engine's order.
std::vector<AdjunctRow> ReadAdjunctRows(ILIRecord* record);

// Adds the file as an attachment of `kind` (1, 2 or 4) and stores the
// record. Nothing for a path without a folder, or for kind 3: web links are
// written in the record editor, not picked as files. `keptCopy` (may be empty)
// is the copy of the file made in the attachment folder beforehand
// (CAttachmentCopy), which a kept attachment takes over; when the engine
// refuses the attachment the copy goes.
std::optional<AdjunctRow> AddAdjunctRow(ILIRecord* record, std::int32_t kind, const std::string& sourcePath,
                                        const std::string& keptCopy = {});

// Deletes the record's attachments of any listed kind whose ids are listed;
// answers how many went.
int DeleteAdjunctRows(ILIRecord* record, const std::vector<std::int32_t>& ids);
