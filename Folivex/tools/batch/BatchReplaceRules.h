#pragma once
// What the batch replace dialog decides, without the dialog: which options
// a field and a find text allow, the checks of "替换全部" and the new value
// of each record.

#include "Folivex/tools/batch/BatchEditRules.h"
#include "Folivex/tools/batch/BatchReplace.h"

#include <optional>
#include <string>

struct BatchReplaceRequest {
  std::string field;  // column name; empty when none was chosen
  std::string find;
  std::string replace;
  ReplaceOptions options;
};

// The enabled state of the three check boxes: all off for a number field;
// for a text field whole word and ignore blanks are off while the find text
// holds a blank. Whole word and ignore blanks also exclude each other: the
// one checked disables the other, since together they never match.
struct ReplaceOptionStates {
  bool wholeWord = true;
  bool matchCase = true;
  bool ignoreBlanks = true;
};
ReplaceOptionStates OptionStatesFor(const std::string& field, const std::string& find, const ReplaceOptions& checked);

std::optional<BatchInputRefusal> CheckBatchReplaceInput(const BatchReplaceRequest& request);

// The record's change: for a number field the replace value where the
// value equals the find value; for a text field the text with every
// occurrence replaced. Nothing when the record stays as it is.
std::optional<BatchChange> ComputeBatchReplace(const BatchReplaceRequest& request, ILIRecord& record);
