/*
 * Cuts the link marker off a title and builds target paths for downloads; both path builders draw
 * on one shared counter, so PMID and CNKI files never carry the same number within a run.
 */
#include "Folivex/services/freefile/FreeFileRules.h"

#include <stdlib.h>

#include "FolIO/ILIRecord.h"

std::string StripLinkTitleSuffix(std::string_view title, std::int32_t tag) {
  const std::string_view suffix = (tag & kAdjunctFreeFullTextLink) ? " (免费原文)" : " (原文)";
  if (title.ends_with(suffix)) title.remove_suffix(suffix.size());
  return std::string(title);
}

std::string CFreeFileTempFolder::NewTarget(std::uint32_t accessNumber) {
  if (!IsOk()) return std::string();
  // The increment comes first, so numbering starts at 1.
  return (folder_.Path() / ("PMID_" + std::to_string(accessNumber) + "_" + std::to_string(++next_) + ".pdf")).string();
}

std::string CFreeFileTempFolder::NewCnkiTarget() {
  if (!IsOk()) return std::string();
  return (folder_.Path() / ("cnki_" + std::to_string(++next_) + ".pdf")).string();
}
