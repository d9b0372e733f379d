#pragma once
// CReportLIRecord: answers every cell of the literature list from the list's
// record set, so the list never holds row objects of its own. The list
// window asks it for a cell's text, icon and font, and for the tooltip of
// the two icon columns.
//
// Columns carry a field id as their data, or one of the special values:
// kNumberColumn (the row number), kReadMarkIconField (read mark icon) and
// kAbstractIconField (abstract and full-text icon).

#include "FolIO/ITemplates.h"
#include "Folivex/library/records/LIRecords.h"
#include "Folivex/library/views/ReportCells.h"
#include "Platform/ComPtr.h"

#include <array>
#include <map>
#include <string>

inline constexpr int kNumberColumn = -1;

// How many digits the widest value of a column has, so that its width can
// hold it in any font: the number of the last of `rows` rows, or a year;
// 0 for a column whose texts may be cut.
int ColumnDigits(int columnData, int rows);

class CReportLIRecord {
 public:
  // The user's names of the read marks 3 to 7.
  using ReadMarkTexts = std::array<std::string, 5>;

  // `types` names the literature types; `general` is the type whose name
  // stands for a type the collection does not know. Either may be null.
  CReportLIRecord(const CLIRecords& records, CComPtr<ITemplates> types, CComPtr<ITemplate> general);

  // Unread records that are no favourites are drawn in the bold font; the
  // two icon columns show their icons through icon cells.
  ReportItemMetrics GetItemMetrics(int row, int column) const;
  // The tooltip of an icon column's cell; empty for other columns, for a row
  // that does not exist and for read states without a text.
  std::string GetItemTip(int row, int column, const ReadMarkTexts& readMarks) const;

  // Type names are kept once asked; a changed collection asks again.
  void SetTypes(CComPtr<ITemplates> types, CComPtr<ITemplate> general);

 private:
  std::string TypeName(const std::string& guid) const;

  const CLIRecords& records_;
  CComPtr<ITemplates> types_;
  CComPtr<ITemplate> general_;
  mutable std::map<std::string, std::string, std::less<>> typeNames_;
  // The cells of the icon columns, given each row's icon as it is drawn.
  mutable CItemIcon readMark_;
  mutable CItemIcon abstract_;
};
