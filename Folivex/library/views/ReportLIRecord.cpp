/*
 * Works out from the record set what the literature list shows in a cell, with special cases for
 * the number, icon, type and modification time columns. The two icon columns share one cell object
 * each, which is loaded anew on each request. Type names are looked up once per GUID and then
 * served from a map until SetTypes empties it.
 */
#include "Folivex/library/views/ReportLIRecord.h"

#include "Folivex/library/records/RecordFields.h"

#include <algorithm>

namespace {

constexpr int kModifyTimeField = 2;
constexpr int kCreateTimeField = 3;
constexpr int kTypeField = 6;
constexpr int kPubYearField = 27;

std::string TemplateName(ITemplate* type) {
  std::string name;
  if (type) type->GetName(&name);
  return name;
}

}  // namespace

int ColumnDigits(int columnData, int rows) {
  switch (columnData) {
    case kNumberColumn:
      // With 250 rows this gives 3; an empty list counts as one row and gives 1.
      return static_cast<int>(std::to_string(std::max(rows, 1)).size());
    case kPubYearField:
      return 4;
    default:
      return 0;
  }
}

CReportLIRecord::CReportLIRecord(const CLIRecords& records, CComPtr<ITemplates> types, CComPtr<ITemplate> general)
    : records_(records), types_(std::move(types)), general_(std::move(general)) {}

void CReportLIRecord::SetTypes(CComPtr<ITemplates> types, CComPtr<ITemplate> general) {
  types_ = std::move(types);
  general_ = std::move(general);
  typeNames_.clear();
}

ReportItemMetrics CReportLIRecord::GetItemMetrics(int row, int column) const {
  ReportItemMetrics cell;
  if (row < 0 || row >= records_.GetShownCount()) return cell;
  // Set before the switch, so that the cells of a row agree on the font whichever column is asked
  // for.
  cell.bold = records_.GetRowIconIndex(row, 0) == 0;
  switch (column) {
    case kNumberColumn:
      cell.text = std::to_string(row + 1);
      return cell;
    case kReadMarkIconField:
      readMark_.SetIconNumber(records_.GetRowIconIndex(row, 0));
      readMark_.ApplyIcon();
      // Writes only the icon, so the bold flag from above survives and the text stays empty.
      readMark_.GetItemMetrics(cell);
      return cell;
    case kAbstractIconField:
      abstract_.SetIconNumber(records_.GetRowIconIndex(row, 1));
      abstract_.ApplyIcon();
      abstract_.GetItemMetrics(cell);
      return cell;
    default:
      break;
  }
  cell.text = records_.GetRowFieldText(row, column);
  // An empty modification time is replaced by the creation time. In the type column the text so
  // far is a GUID, which is exchanged for the type's name.
  if (column == kModifyTimeField && cell.text.empty())
    cell.text = records_.GetRowFieldText(row, kCreateTimeField);
  else if (column == kTypeField)
    cell.text = TypeName(cell.text);
  return cell;
}

std::string CReportLIRecord::GetItemTip(int row, int column, const ReadMarkTexts& readMarks) const {
  if (column != kReadMarkIconField && column != kAbstractIconField) return {};
  const LiteratureRow* record = records_.GetRow(row);
  if (!record) return {};
  auto lock = records_.Lock();
  if (column == kReadMarkIconField) {
    switch (record->ReadStatus) {
      case 0:
        return "该篇文献还没有被阅读";
      case 1:
        return "已经阅读并且评价一般";
      case 2:
        return "已经被阅读并且非常好";
      default:
        // States 3 to 7 map to indexes 0 to 4, so state 5 takes readMarks[2].
        if (record->ReadStatus >= 3 && record->ReadStatus <= 7) return readMarks[record->ReadStatus - 3];
        return {};
    }
  }
  // The first match wins: a record with both full text and a free link gets the full text tip, and
  // the abstract is mentioned only when neither flag is set.
  if (record->Flags & kRowFullText) return "该题录有全文，双击打开全文";
  if (record->Flags & kRowFreeLink) return "该题录有免费全文链接";
  return record->HasAbstract ? "该篇题录有摘要" : "该篇题录无摘要";
}

std::string CReportLIRecord::TypeName(const std::string& guid) const {
  if (const auto known = typeNames_.find(guid); known != typeNames_.end()) return known->second;
  CComPtr<ITemplate> type;
  if (types_ && !guid.empty()) types_->GetTemplate(Variant(guid), &type);
  // An unknown or empty GUID gets the general type's name, or an empty name if there is no general
  // type.
  std::string name = type ? TemplateName(type.Get()) : TemplateName(general_.Get());
  // The fallback name is kept too, so a type that becomes known later shows its own name only
  // after SetTypes.
  typeNames_.emplace(guid, name);
  return name;
}
