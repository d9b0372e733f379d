/*
 * Turns a text with bracketed captions into parts once, then joins those parts again for each
 * record. Captions become column names while parsing, so expansion reads the record by column and
 * needs no field list. Parsing stops at the first error, which callers find in the result.
 */
#include "Folivex/tools/batch/FieldPlaceholders.h"

#include "FolIO/ILIRecord.h"
#include "Platform/ComError.h"
#include "SRC/VariantToString.h"

FieldPlaceholders ParseFieldPlaceholders(std::string_view content, const std::vector<BatchField>& fields) {
  FieldPlaceholders parsed;
  while (!content.empty()) {
    const std::size_t open = content.find('[');
    // With 标题 as the caption of Title, "综述：[标题]" gives the text part "综述：" and then the field part
    // Title. Without a "[", `open` is npos, so the whole rest is copied.
    if (open != 0) parsed.parts.push_back({std::string(content.substr(0, open)), {}});
    if (open == std::string_view::npos) break;
    content.remove_prefix(open + 1);
    const std::size_t close = content.find(']');
    if (close == std::string_view::npos) {
      parsed.error = "“[”与“]”不匹配，请修改";
      return parsed;
    }
    const std::string caption(content.substr(0, close));
    std::string name = GetFieldNameByCaption(fields, caption);
    if (name.empty()) {
      parsed.error = "“" + caption + "”不是字段名称，请修改";
      return parsed;
    }
    parsed.parts.push_back({{}, std::move(name)});
    content.remove_prefix(close + 1);
  }
  return parsed;
}

std::string ExpandFieldPlaceholders(const FieldPlaceholders& content, ILIRecord& record) {
  std::string text;
  for (const FieldPlaceholders::Part& part : content.parts) {
    if (part.field.empty()) {
      text += part.text;
      continue;
    }
    Variant value;
    ThrowIfFailed(record.GetField(BatchFieldKey(part.field), &value), ILIRecord::kIID);
    text += VariantToString(value);
  }
  return text;
}
