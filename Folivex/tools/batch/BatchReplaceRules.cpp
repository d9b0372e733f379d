#include "Folivex/tools/batch/BatchReplaceRules.h"

#include "FolIO/ILIRecord.h"
#include "Platform/ComError.h"

ReplaceOptionStates OptionStatesFor(const std::string& field, const std::string& find, const ReplaceOptions& checked) {
  if (IsBatchNumberField(field)) return {false, false, false};
  const bool blank = HasBlank(find);
  return {!blank && !checked.ignoreBlanks, true, !blank && !checked.wholeWord};
}

std::optional<BatchInputRefusal> CheckBatchReplaceInput(const BatchReplaceRequest& request) {
  using R = BatchInputRefusal;
  if (request.field.empty()) return R{"请选择字段", R::kFocusField, false};
  if (!IsBatchNumberField(request.field)) {
    if (request.find.empty()) return R{"请输入查找的内容", R::kFocusFind, false};
    if (request.replace == request.find)
      return R{"查找的字符串与用来替换的字符串相同，请重新输入", R::kFocusReplace, true};
    return std::nullopt;
  }
  const auto typed = [](const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") != std::string::npos; };
  const std::optional<std::int32_t> find = ParseBatchNumber(request.find);
  if (!find) return R{"请输入数字", R::kFocusFind, typed(request.find)};
  const std::optional<std::int32_t> replace = ParseBatchNumber(request.replace);
  if (!replace) return R{"请输入数字", R::kFocusReplace, typed(request.replace)};
  if (*find == *replace) return R{"查找的值与用来替换的值相同，请重新输入", R::kFocusReplace, true};
  return std::nullopt;
}

std::optional<BatchChange> ComputeBatchReplace(const BatchReplaceRequest& request, ILIRecord& record) {
  Variant value;
  ThrowIfFailed(record.GetField(BatchFieldKey(request.field), &value), ILIRecord::kIID);
  if (value.IsEmpty() || value.IsNull()) return std::nullopt;
  if (IsBatchNumberField(request.field)) {
    const std::optional<std::int64_t> stored = IsIntegerValue(value) ? value.ToInt64() : std::nullopt;
    const std::optional<std::int32_t> find = ParseBatchNumber(request.find);
    if (!stored || !find || *stored != *find) return std::nullopt;
    BatchChange change;
    change.number = ParseBatchNumber(request.replace);
    change.numberType = VT_INT;
    if (!change.number) return std::nullopt;
    return change;
  }
  const std::string text = GetRecordFieldText(record, request.field);
  ReplaceOptions options = request.options;
  if (HasBlank(request.find)) options.wholeWord = options.ignoreBlanks = false;
  std::string replaced = ReplaceText(text, request.find, request.replace, options);
  if (replaced == text) return std::nullopt;
  BatchChange change;
  change.text = std::move(replaced);
  return change;
}
