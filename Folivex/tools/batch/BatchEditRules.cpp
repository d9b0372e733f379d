#include "Folivex/tools/batch/BatchEditRules.h"

#include "FolIO/ILIRecord.h"
#include "Platform/ComError.h"

bool IsBatchEditEnabled(const BatchCommandState& state) {
  if (state.source == 99 || state.selected == 0) return false;
  return state.special || state.folderUsable;
}

bool IsBatchReplaceEnabled(const BatchCommandState& state) {
  return state.source != 0 && IsBatchEditEnabled(state);
}

int BatchEditModeCount(const std::string& field) { return IsBatchNumberField(field) ? 1 : 4; }

BatchEditControls ControlsForMode(int mode) {
  switch (mode) {
    case kEditReplaceWhole:
      return {true, false, true};
    case kEditChangeCase:
      return {false, true, false};
    default:
      return {true, false, false};
  }
}

std::optional<BatchInputRefusal> CheckBatchEditInput(BatchEditRequest& request,
                                                     const std::vector<BatchField>& fields) {
  if (request.field.empty()) return BatchInputRefusal{"请选择字段", BatchInputRefusal::kFocusField, false};
  if (IsBatchNumberField(request.field) && !ParseBatchNumber(request.content)) {
    const bool typed = request.content.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
    return BatchInputRefusal{"请输入数字", BatchInputRefusal::kFocusContent, typed};
  }
  if (request.mode == kEditReplaceWhole) {
    request.placeholders = ParseFieldPlaceholders(request.content, fields);
    if (!request.placeholders.error.empty())
      return BatchInputRefusal{request.placeholders.error, BatchInputRefusal::kFocusContent, false};
  }
  return std::nullopt;
}

std::optional<std::string> RemovePrefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  return std::string(text.substr(prefix.size()));
}

std::optional<std::string> RemoveSuffix(std::string_view text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return std::nullopt;
  return std::string(text.substr(0, text.size() - suffix.size()));
}

std::optional<BatchChange> ComputeBatchEdit(const BatchEditRequest& request, ILIRecord& record) {
  if (request.mode < kEditReplaceWhole || request.mode > kEditChangeCase) return std::nullopt;
  Variant value;
  ThrowIfFailed(record.GetField(BatchFieldKey(request.field), &value), ILIRecord::kIID);
  if ((value.IsEmpty() || value.IsNull()) && request.mode != kEditReplaceWhole) return std::nullopt;
  std::string text;
  switch (request.mode) {
    case kEditReplaceWhole:
      text = ExpandFieldPlaceholders(request.placeholders, record);
      break;
    case kEditRemovePrefix:
    case kEditRemoveSuffix: {
      const std::string current = GetRecordFieldText(record, request.field);
      std::optional<std::string> cut = request.mode == kEditRemovePrefix ? RemovePrefix(current, request.content)
                                                                         : RemoveSuffix(current, request.content);
      if (!cut) return std::nullopt;
      text = std::move(*cut);
      break;
    }
    default:
      text = ApplyCaseRule(GetRecordFieldText(record, request.field), request.caseRule);
      break;
  }
  if (text == ValueAsText(value)) return std::nullopt;
  BatchChange change;
  if (IsBatchNumberField(request.field)) {
    change.number = ParseBatchNumber(text);
    if (!change.number) ThrowIfFailed(E_INVALIDARG, "not a number: " + text);
  } else {
    change.text = std::move(text);
  }
  return change;
}
