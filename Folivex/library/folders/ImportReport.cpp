#include "Folivex/library/folders/ImportReport.h"

std::optional<ImportReport> DescribeImport(HRESULT ran, std::int32_t imported, const std::string& engineText) {
  if (ran == E_ABORT) return std::nullopt;
  if (FAILED(ran)) {
    // The engine names the file and the reason in its own words; a failure
    // without words still says that nothing went in.
    return ImportReport{engineText.empty() ? "导入失败，没有导入任何题录。" : engineText, true};
  }
  if (ran == S_FALSE && !engineText.empty()) return ImportReport{engineText, true};
  if (ran == S_FALSE && imported == 0) return std::nullopt;
  if (imported == 0) return ImportReport{"导入已经完成，本次没有新的题录导入到数据库。", true};
  return ImportReport{"导入已经完成，本次一共导入" + std::to_string(imported) + "条题录。", false};
}
