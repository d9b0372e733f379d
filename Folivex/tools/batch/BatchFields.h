#pragma once
// The fields the batch edit and the batch replace work on: their names and
// captions from the general literature type, which of them hold numbers,
// how a typed number is read, and a field's value as text.

#include "Platform/ComPtr.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ILIRecord;
struct ITemplate;

// A column of Literature with its caption in the general type.
struct BatchField {
  std::string name;
  std::string caption;
};

inline constexpr std::string_view kNoteFieldName = "NOID";

// PubYear, TotalPage and TotalVol hold whole numbers; the rest is text.
bool IsBatchNumberField(std::string_view name);

// The value a user typed for a number field: digits 0-9 only after blanks
// at both ends are trimmed, within the range of a 32-bit signed integer.
std::optional<std::int32_t> ParseBatchNumber(std::string_view text);

// Every field of the type in its order, with its caption.
std::vector<BatchField> ReadTemplateFields(ITemplate& type);
// The fields a user may choose: all but the type, the attachment and folder
// collections and the picture.
std::vector<BatchField> SelectableBatchFields(const std::vector<BatchField>& fields);
// The column whose caption is exactly `caption`; empty when none has it.
std::string GetFieldNameByCaption(const std::vector<BatchField>& fields, std::string_view caption);

// The key to read or write a column by: its field id where it has one,
// else its name.
Variant BatchFieldKey(std::string_view name);

// Whether the value is a whole number of any integer automation type.
bool IsIntegerValue(const Variant& value);

// The text a value is compared by: a string unchanged, an integer as
// "%d", anything else empty.
std::string ValueAsText(const Variant& value);
// The field's current text for the text changes: the note's text for NOID
// (empty without a note), a string value unchanged, else empty.
std::string GetRecordFieldText(ILIRecord& record, std::string_view name);
