#pragma once
// What the batch edit dialog decides, without the dialog: the modes a field
// offers, which controls a mode shows, the checks of OK and the new text of
// each record.

#include "Folivex/tools/batch/BatchRun.h"
#include "Folivex/tools/batch/CaseRule.h"
#include "Folivex/tools/batch/FieldPlaceholders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// In the order of the dialog's list.
enum BatchEditMode : int {
  kEditReplaceWhole = 0,  // 替换整个字段为
  kEditRemovePrefix = 1,  // 删除字段前缀
  kEditRemoveSuffix = 2,  // 删除字段后缀
  kEditChangeCase = 3,    // 修改整个字段的大小写
};

// What the literature list's batch commands are enabled by: the folder id
// or virtual-node code it shows (0 none, 99 the recycle bin), its selected
// rows, whether the code is a virtual node's, and whether the folder exists
// outside the recycle bin.
struct BatchCommandState {
  std::int32_t source = 0;
  int selected = 0;
  bool special = false;
  bool folderUsable = false;
};
// "批量编辑" and "批量替换": never in the recycle bin or without a selected
// row; the replace also not for a list of no folder.
bool IsBatchEditEnabled(const BatchCommandState& state);
bool IsBatchReplaceEnabled(const BatchCommandState& state);

// The modes a field offers: a number field only replaces the whole field.
int BatchEditModeCount(const std::string& field);

struct BatchEditControls {
  bool showContent = true;
  bool showCaseRule = false;
  bool insertField = true;
};
BatchEditControls ControlsForMode(int mode);

// A refusal of OK: the message (caption "提示", warning icon), the control
// that gets the focus and whether its text is selected.
struct BatchInputRefusal {
  enum Focus { kFocusField, kFocusContent, kFocusFind, kFocusReplace };
  std::string message;
  Focus focus = kFocusField;
  bool selectAll = false;
};

struct BatchEditRequest {
  std::string field;  // column name; empty when none was chosen
  int mode = kEditReplaceWhole;
  std::string content;  // as typed, not trimmed
  CaseRule caseRule = kCaseWords;
  // The content read for mode 0, by CheckBatchEditInput.
  FieldPlaceholders placeholders;
};

// No field, a number that is not one, or (mode 0) a content whose
// placeholders cannot be expanded. On success the request holds its
// parsed content.
std::optional<BatchInputRefusal> CheckBatchEditInput(BatchEditRequest& request,
                                                     const std::vector<BatchField>& fields);

// The text without the prefix (suffix) when it begins (ends) with it,
// compared exactly; removed once. Nothing when it does not.
std::optional<std::string> RemovePrefix(std::string_view text, std::string_view prefix);
std::optional<std::string> RemoveSuffix(std::string_view text, std::string_view suffix);

// The record's change by the mode; nothing when the mode leaves it alone
// (no mode, an empty field outside mode 0, a prefix or suffix it lacks, a
// text equal to the present one).
std::optional<BatchChange> ComputeBatchEdit(const BatchEditRequest& request, ILIRecord& record);
