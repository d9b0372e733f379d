#include "Folivex/services/freefile/FreeFileRules.h"

#include <stdlib.h>

#include <fstream>

#include "FolIO/ILIRecord.h"

bool IsPdfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[4] = {};
  return file.read(head, sizeof head) && std::string_view(head, sizeof head) == "%PDF";
}

std::string StripLinkTitleSuffix(std::string_view title, std::int32_t tag) {
  const std::string_view suffix = (tag & kAdjunctFreeFullTextLink) ? " (免费原文)" : " (原文)";
  if (title.ends_with(suffix)) title.remove_suffix(suffix.size());
  return std::string(title);
}

CFreeFileTempFolder::CFreeFileTempFolder() {
  std::error_code ec;
  std::string name = (std::filesystem::temp_directory_path(ec) / "folivex-fulltext-XXXXXX").string();
  if (::mkdtemp(name.data())) path_ = name;  // made 0700
}

CFreeFileTempFolder::~CFreeFileTempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string CFreeFileTempFolder::NewTarget(std::uint32_t accessNumber) {
  if (path_.empty()) return std::string();
  return (path_ / ("PMID_" + std::to_string(accessNumber) + "_" + std::to_string(++next_) + ".pdf")).string();
}

std::string CFreeFileTempFolder::NewCnkiTarget() {
  if (path_.empty()) return std::string();
  return (path_ / ("cnki_" + std::to_string(++next_) + ".pdf")).string();
}
