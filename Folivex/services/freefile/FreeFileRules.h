#pragma once
// The small rules of the free full-text download: the title a link is
// fetched under, and where its files go.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include "Platform/PrivateTempFolder.h"

// The attachment's title without exactly its suffix: " (免费原文)" when the
// tag marks a free full-text link, else " (原文)". Other titles stay whole.
std::string StripLinkTitleSuffix(std::string_view title, std::int32_t tag);

// A folder of the user's own (0700) under the temporary folder for the files
// of one download run, removed with what is left in it when the object
// goes. Each file name it hands out is new, so records that share an
// access number, and runs side by side, never write the same file.
class CFreeFileTempFolder {
 public:
  CFreeFileTempFolder() : folder_("fulltext") {}

  bool IsOk() const { return !folder_.Path().empty(); }
  // "PMID_<access number>_<n>.pdf" in the folder; empty without a folder.
  std::string NewTarget(std::uint32_t accessNumber);
  // "cnki_<n>.pdf" in the folder for the CNKI pass; empty without a folder.
  std::string NewCnkiTarget();

 private:
  CPrivateTempFolder folder_;
  std::uint32_t next_ = 0;
};
