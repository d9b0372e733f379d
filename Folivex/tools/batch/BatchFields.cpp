#include "Folivex/tools/batch/BatchFields.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ITemplates.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Platform/ComError.h"

#include <charconv>
#include <limits>

namespace {

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsIntegerType(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsBatchNumberField(std::string_view name) {
  return FindStringIndex(name, {"PubYear", "TotalPage", "TotalVol"}) >= 0;
}

std::optional<std::int32_t> ParseBatchNumber(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // More digits than any 32-bit value has are refused before they could
  // overflow the wider type.
  if (text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::vector<BatchField> ReadTemplateFields(ITemplate& type) {
  std::int32_t count = 0;
  ThrowIfFailed(type.GetFieldCount(&count), ITemplate::kIID);
  std::vector<BatchField> fields;
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    ThrowIfFailed(type.GetField(Variant(i), &field), ITemplate::kIID);
    if (!field) continue;
    BatchField entry;
    ThrowIfFailed(field->GetName(&entry.name), ITemplateField::kIID);
    ThrowIfFailed(field->GetCaption(&entry.caption), ITemplateField::kIID);
    fields.push_back(std::move(entry));
  }
  return fields;
}

std::vector<BatchField> SelectableBatchFields(const std::vector<BatchField>& fields) {
  std::vector<BatchField> selectable;
  for (const BatchField& field : fields)
    if (FindStringIndex(field.name, {"Type", "ExFullFile", "ExUrl", "ExCorrelatedFile", "ExAllFolder", "ExImage"}) < 0)
      selectable.push_back(field);
  return selectable;
}

std::string GetFieldNameByCaption(const std::vector<BatchField>& fields, std::string_view caption) {
  for (const BatchField& field : fields)
    if (field.caption == caption) return field.name;
  return {};
}

Variant BatchFieldKey(std::string_view name) {
  const int id = GetFieldIdByName(name);
  if (id >= 0) return Variant(static_cast<std::uint32_t>(id));
  return Variant(name);
}

bool IsIntegerValue(const Variant& value) { return IsIntegerType(value.Type()); }

std::string ValueAsText(const Variant& value) {
  if (value.Type() == VT_BSTR) return value.StringValue();
  if (IsIntegerValue(value)) return std::to_string(value.ToInt64().value_or(0));
  return {};
}

std::string GetRecordFieldText(ILIRecord& record, std::string_view name) {
  Variant value;
  ThrowIfFailed(record.GetField(BatchFieldKey(name), &value), ILIRecord::kIID);
  return value.Type() == VT_BSTR ? value.StringValue() : std::string();
}
