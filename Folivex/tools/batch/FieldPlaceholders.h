#pragma once
// The content of the batch edit's first mode, "替换整个字段为": a text in which
// "[caption]" stands for the value of the field of that caption in each
// record. The content is the same for every record, so it is read once,
// before any record changes: a bracket without its partner or an unknown
// caption stops the run with nothing written.

#include "Folivex/tools/batch/BatchFields.h"

#include <string>
#include <string_view>
#include <vector>

struct ILIRecord;

// The content split into copied text and placeholders.
struct FieldPlaceholders {
  struct Part {
    std::string text;     // copied as it is when `field` is empty
    std::string field;    // the column a placeholder stands for
  };
  std::vector<Part> parts;
  // "“[”与“]”不匹配，请修改" or "“%s”不是字段名称，请修改"; empty when the content
  // can be expanded.
  std::string error;
};

// Reads the content: text up to a "[" is copied; the first "]" after it
// closes the placeholder and the text between is a caption of `fields`
// (exact comparison); reading goes on after the "]".
FieldPlaceholders ParseFieldPlaceholders(std::string_view content, const std::vector<BatchField>& fields);

// The content for one record, each placeholder replaced by its field's
// value as text. A parse with an error gives its copied text only.
std::string ExpandFieldPlaceholders(const FieldPlaceholders& content, ILIRecord& record);
